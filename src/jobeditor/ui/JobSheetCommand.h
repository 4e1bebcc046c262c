#pragma once

#include "jobeditor/JobSheet.h"

#include <QList>
#include <QString>
#include <functional>

class JobModel;
class Prompt;
class QMenu;
class QPrinter;
class QWidget;
class TDBModule;
struct ProgramSettings;

// "job sheet…": the sheet of a job, or of every job of a group with a table of contents,
// written to a PDF file chosen in the save dialog or printed on the printer chosen in the
// print dialog. Errors are shown through the prompt.
class JobSheetCommand
{
public:
    JobSheetCommand(TDBModule& db, Prompt& prompt, const ProgramSettings& settings, QWidget* parent);

    // Who chooses the printer and its settings; true to print. By default the desktop's print
    // dialog; tests answer instead.
    using PrinterChoice = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static void setPrinterChoice(PrinterChoice choice);

    // The sheets of a catalog entry: a job's own, or those of every job listed in a group and
    // its sub-groups, in catalog order. Answers whether a file was written or printed.
    bool saveEntry(int part);
    bool printEntry(int part);
    // The sheet of the job the editor holds, with the changes not saved yet (`unsaved`).
    bool saveEditedJob(JobModel& model, bool unsaved);
    bool printEditedJob(JobModel& model, bool unsaved);

    // A menu with "save as PDF…" and "print…" that run `save` and `print`.
    static QMenu* makeMenu(QWidget* parent, const std::function<void()>& save, const std::function<void()>& print);

private:
    struct Sheets
    {
        bool ok = false;
        QList<JobSheet> sheets;
        QString title;         // the file's name and the table of contents' title (a group)
        bool contents = false; // a group: a table of contents in front
    };
    Sheets readEntry(int part);
    Sheets readEdited(JobModel& model, bool unsaved);
    bool save(const Sheets& sheets);
    bool print(const Sheets& sheets);

    TDBModule& m_db;
    Prompt& m_prompt;
    const ProgramSettings& m_settings;
    QWidget* m_parent;
};
