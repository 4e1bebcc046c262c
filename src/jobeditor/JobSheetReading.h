#pragma once

#include "jobeditor/JobSheet.h"

#include <QDateTime>
#include <QList>

class FbTransaction;
class JobModel;
class TDBModule;
struct ProgramSettings;

// Gathers what a job sheet shows. The steps, values, tools and properties come from the job
// model exactly as the job editor holds and shows them; the header (name, catalog paths,
// selecting families, save stamp) from the database.
namespace JobSheetReading {

// The sheet of the job the model holds (the editor's job, with its changes not saved yet).
// Throws FbError.
JobSheet fromModel(JobModel& model, const QDateTime& printed);

// Reads job `part` through the job model in a savepoint that is rolled back: nothing stored
// changes, and neither do the pending changes nor the catalog's undo history. Throws FbError
// and JobError.
JobSheet readJob(TDBModule& db, const ProgramSettings& settings, int part, const QDateTime& printed);

// The jobs listed in `group` and, depth first, in its sub-groups, in catalog order; a job
// listed more than once comes at its first place only. A job's id gives just that job.
// Throws FbError.
QList<int> jobsOf(FbTransaction& transaction, int entry);

// The entry's name (PART.SHORT), trimmed. Throws FbError.
QString entryName(FbTransaction& transaction, int part);

// Every path of group names from the top of the catalog to the groups the entry is listed
// in ("Gearboxes / Covers"); an empty path for a listing at the top. Throws FbError.
QStringList catalogPaths(FbTransaction& transaction, int part);

} // namespace JobSheetReading
