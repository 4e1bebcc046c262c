/*
 * Reads job sheets, either from the database for a catalog entry or from the job held in the
 * editor, and writes them to a PDF file or a printer. Each public command pairs one reader
 * (readEntry, readEdited) with one writer (save, print). A reader that meets an error shows it and
 * returns a Sheets whose ok flag is still false, and the writer then returns false without opening
 * any dialog. The printer choice lives in a function-local static, so setPrinterChoice affects
 * every JobSheetCommand in the program.
 */
#include "jobeditor/ui/JobSheetCommand.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "jobeditor/JobError.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/JobSheetReading.h"
#include "jobeditor/JobSheetWriter.h"
#include "station/TDBModule.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

namespace {

JobSheetCommand::PrinterChoice& printerChoice()
{
    // Lives for the whole program; while the function is empty, print falls back to the print
    // dialog.
    static JobSheetCommand::PrinterChoice choice;
    return choice;
}

// A file name made of the name: characters that name folders or are not allowed in file
// names on common systems become "_".
QString fileNameOf(const QString& name)
{
    QString file = name.trimmed();
    for (QChar& c : file)
        if (c < QChar(32) || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // An empty name, or one starting with a dot, gets the translated "job sheet" put in front: ""
    // gives "job sheet.pdf" and ".x" gives "job sheet.x.pdf".
    if (file.isEmpty() || file.startsWith(QLatin1Char('.')))
        file.prepend(_("job sheet"));
    return file + QStringLiteral(".pdf");
}

// Shows a wait cursor while it lives.
struct Waiting
{
    // The cursor is set and restored by scope, so it comes back even when a read throws FbError or
    // JobError.
    Waiting() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Waiting() { QApplication::restoreOverrideCursor(); }
};

} // namespace

JobSheetCommand::JobSheetCommand(TDBModule& db, Prompt& prompt, const ProgramSettings& settings, QWidget* parent)
    : m_db(db), m_prompt(prompt), m_settings(settings), m_parent(parent)
{
}

void JobSheetCommand::setPrinterChoice(PrinterChoice choice)
{
    printerChoice() = std::move(choice);
}

QMenu* JobSheetCommand::makeMenu(QWidget* parent, const std::function<void()>& save, const std::function<void()>& print)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("jobSheetMenu"));
    QAction* pdf = menu->addAction(_("save as PDF…"));
    pdf->setObjectName(QStringLiteral("actJobSheetPdf"));
    // The lambdas hold copies of the functions, so the caller's objects need not outlive the call.
    // With the menu as context, the connections end when the menu is destroyed.
    QObject::connect(pdf, &QAction::triggered, menu, [save] { save(); });
    QAction* printing = menu->addAction(_("print…"));
    printing->setObjectName(QStringLiteral("actJobSheetPrint"));
    QObject::connect(printing, &QAction::triggered, menu, [print] { print(); });
    return menu;
}

JobSheetCommand::Sheets JobSheetCommand::readEntry(int part)
{
    Sheets result;
    try {
        // Declared inside the try block, so its destructor restores the cursor before any error
        // box appears.
        Waiting waiting;
        FbTransaction& transaction = m_db.taGraficInterface();
        const QList<int> jobs = JobSheetReading::jobsOf(transaction, part);
        // One timestamp is shared by all sheets, so every sheet of a group carries the same time.
        const QDateTime now = QDateTime::currentDateTime();
        result.title = JobSheetReading::entryName(transaction, part);
        // There is no table of contents only when the list is exactly the entry itself. Job 17
        // gives jobs {17} and no table; a group gives a table even when it holds a single job.
        result.contents = jobs.size() != 1 || jobs.first() != part;
        for (int job : jobs)
            result.sheets.append(JobSheetReading::readJob(m_db, m_settings, job, now));
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return result;
    } catch (const JobError& error) {
        m_prompt.showError(error.text());
        return result;
    }
    // A group without jobs gets a message rather than an error, but ok stays false, so no save or
    // print dialog follows.
    if (result.sheets.isEmpty()) {
        m_prompt.showMessage(_("The group holds no jobs."));
        return result;
    }
    result.ok = true;
    return result;
}

JobSheetCommand::Sheets JobSheetCommand::readEdited(JobModel& model, bool unsaved)
{
    Sheets result;
    try {
        JobSheet sheet = JobSheetReading::fromModel(model, QDateTime::currentDateTime());
        // The flag is carried on the sheet itself so the writer can mark the sheet as differing
        // from what is stored.
        sheet.unsaved = unsaved;
        result.title = sheet.name;
        result.sheets.append(sheet);
        result.ok = true;
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    return result;
}

bool JobSheetCommand::save(const Sheets& sheets)
{
    if (!sheets.ok)
        return false;
    // The dialog proposes a file in the home folder, named after the title through fileNameOf.
    QString path = m_prompt.chooseSaveFile(_("job sheet"), QDir::home().filePath(fileNameOf(sheets.title)),
                                           {_("PDF files (*.pdf)")});
    if (path.isEmpty())
        return false;
    // A name typed without the extension gets ".pdf" added. "Sheet.PDF" is kept as typed, because
    // the check ignores case.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Written beside the file and put in its place when complete: a failure leaves an
    // earlier file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_prompt.showError(_("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    {
        // This inner block destroys the QPdfWriter, which finishes the document, before commit
        // moves the file into place.
        Waiting waiting;
        QPdfWriter writer(&file);
        writer.setTitle(sheets.title);
        writer.setPageLayout(JobSheetWriter::pageLayout(QLocale::system()));
        // A group's title goes to the writer for its table of contents; a single sheet gets an
        // empty title instead.
        JobSheetWriter::write(writer, sheets.sheets, sheets.contents ? sheets.title : QString());
    }
    if (!file.commit()) {
        m_prompt.showError(_("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

bool JobSheetCommand::print(const Sheets& sheets)
{
    if (!sheets.ok)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(JobSheetWriter::pageLayout(QLocale::system()));
    printer.setDocName(sheets.title);
    bool chosen = false;
    // A PrinterChoice that was set replaces the dialog. It returns false to cancel, exactly like
    // rejecting the dialog.
    if (printerChoice()) {
        chosen = printerChoice()(printer, m_parent);
    } else {
        QPrintDialog dialog(&printer, m_parent);
        // Offers printing to a file and shows the page size in the dialog.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (!chosen)
        return false;
    Waiting waiting;
    JobSheetWriter::write(printer, sheets.sheets, sheets.contents ? sheets.title : QString());
    // A failure only shows up in the printer's state after writing, so that state is checked here.
    if (printer.printerState() == QPrinter::Error) {
        m_prompt.showError(_("The job sheet could not be printed."));
        return false;
    }
    return true;
}

bool JobSheetCommand::saveEntry(int part)
{
    return save(readEntry(part));
}

bool JobSheetCommand::printEntry(int part)
{
    return print(readEntry(part));
}

bool JobSheetCommand::saveEditedJob(JobModel& model, bool unsaved)
{
    return save(readEdited(model, unsaved));
}

bool JobSheetCommand::printEditedJob(JobModel& model, bool unsaved)
{
    return print(readEdited(model, unsaved));
}
