#pragma once

#include <QString>
#include <QStringList>

class FbTransaction;

// What is wrong in a station's rows, as far as the rows tell: jobs of the catalog (not of the
// recycle bin) without a tightening step, operations without a tightening tool, rows that point at nothing (bolts, actions, sequence
// steps, tool rows, models, barcode masks, members), markers outside the picture or without a
// usable size, catalog entries of unknown kind, tool names used twice, and a save-stamp table
// without its one row.
// The import program writes each finding into the package's log and description and exports
// all the same: the stations decide nothing from them. Throws FbError.
namespace StationFindings {

// One line per finding, in the order of the checks, each check's lines ordered by its rows.
QStringList check(FbTransaction& transaction);

} // namespace StationFindings
