// "job sheet…" from the job editor and from the Jobs tab's card popup: the PDF file the save
// dialog names, the printer the print dialog gives.
#include "JobEditorFixture.h"
#include "JobsPageFixture.h"
#include "PdfPages.h"

#include "jobeditor/ui/JobSheetCommand.h"
#include "station/CommandHistory.h"

#include <QMenu>
#include <QRegularExpression>
#include <QPrinter>
#include <QPushButton>

namespace {

QAction* sheetAction(QWidget* holder, const char* name)
{
    auto* menu = holder->findChild<QMenu*>(QStringLiteral("jobSheetMenu"));
    return menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

// The print dialog answered: the printer writes a PDF file.
struct PrintingToFile
{
    explicit PrintingToFile(const QString& path)
    {
        JobSheetCommand::setPrinterChoice([path](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
    }
    ~PrintingToFile() { JobSheetCommand::setPrinterChoice(nullptr); }
};

using JobSheetEditorTest = JobEditorTest;

// The editor's sheet shows the job as the editor holds it, a bolt added and not saved among
// it, and says that it is not saved; printing gives the same pages. A file that cannot be
// written is told and the editor keeps its job.
TEST_F(JobSheetEditorTest, SheetOfTheEditedJobToFileAndPrinter)
{
    const int part = jobByPicture("getriebegehaeuse");
    openJob(part);
    tSST* added = model().AddBoltAt(QPointF(0.5, 0.5));
    ASSERT_NE(added, nullptr);
    ASSERT_TRUE(editor->jobChanged());

    auto* button = editor->findChild<QPushButton*>(QStringLiteral("btnJobSheet"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QString path = dirPath(QStringLiteral("edited.pdf"));
    prompt.answerSaveFile(dirPath(QStringLiteral("edited")));
    sheetAction(button, "actJobSheetPdf")->trigger();
    EXPECT_EQ(prompt.lastFilters(), QStringList{QStringLiteral("PDF files (*.pdf)")});
    const PdfPages pdf(path); // ".pdf" was added to the name given
    ASSERT_TRUE(pdf.isValid());
    const QString first = pdf.text(0).simplified();
    EXPECT_TRUE(first.contains(QStringLiteral("Changes not saved")));
    // The new bolt's step is the last row of the table.
    QString all;
    for (int page = 0; page < pdf.count(); ++page)
        all += pdf.text(page) + QLatin1Char('\n');
    const int last = left().records().last().step;
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("\\b%1\\s+%2\\b").arg(last).arg(added->name))))
        << added->name.toStdString();

    const QString printed = dirPath(QStringLiteral("printed.pdf"));
    {
        PrintingToFile printer(printed);
        sheetAction(button, "actJobSheetPrint")->trigger();
    }
    const PdfPages print(printed);
    ASSERT_EQ(print.count(), pdf.count());
    for (int page = 0; page < pdf.count(); ++page)
        EXPECT_EQ(print.lines(page), pdf.lines(page));

    prompt.answerSaveFile(dirPath(QStringLiteral("missing/folder/sheet.pdf")));
    sheetAction(button, "actJobSheetPdf")->trigger();
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().contains(QStringLiteral("cannot be written")));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_NE(model().record(added->bolt), nullptr);
}

class JobSheetCatalogTest : public JobsPageTest
{
protected:
    QString dirPath(const QString& name) const { return m_dir.filePath(name); }
    QStringList errors() const { return prompt.texts(ScriptedPrompt::Kind::Error); }
};

// A group's card writes one file of all its jobs with a table of contents; reading them
// leaves nothing pending, and the catalog command before it can still be undone.
TEST_F(JobSheetCatalogTest, GroupCardWritesEveryJobAndLeavesTheCatalogAsItWas)
{
    openDemo();
    ASSERT_FALSE(db().databaseModified());
    QMenu* popup = page->prepareCardPopup(rowOf(QStringLiteral("Achsmodul AM-200")));
    ASSERT_NE(popup, nullptr);
    const QString path = dirPath(QStringLiteral("group.pdf"));
    prompt.answerSaveFile(path);
    sheetAction(popup, "actJobSheetPdf")->trigger();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    const PdfPages pdf(path);
    ASSERT_TRUE(pdf.isValid());
    const QStringList contents = pdf.lines(0);
    ASSERT_FALSE(contents.isEmpty());
    EXPECT_EQ(contents.first(), QStringLiteral("Achsmodul AM-200"));
    // The three jobs of the group and those of "Radnaben" below it.
    const QVariantList jobs = [&] {
        FbStatement st(db().taGraficInterface(),
                       QStringLiteral("select P.SHORT from SEQPART S join PART P on P.PART = S.PART where P.NODE = 1 and "
                                      "(S.ROOT = 100 or S.ROOT = 110)"));
        st.execute();
        QVariantList names;
        while (st.fetch())
            names << st.text(0).trimmed();
        return names;
    }();
    ASSERT_GE(jobs.size(), 4);
    for (const QVariant& name : jobs)
        EXPECT_TRUE(pdf.text(0).contains(name.toString())) << name.toString().toStdString();
    EXPECT_FALSE(db().databaseModified());
    EXPECT_FALSE(main().windowTitle().endsWith(QLatin1Char('*')));

    // A job card: its own sheet, printed.
    const QString printed = dirPath(QStringLiteral("job.pdf"));
    page->prepareCardPopup(rowOf(QStringLiteral("Abdeckplatte")));
    {
        PrintingToFile printer(printed);
        sheetAction(popup, "actJobSheetPrint")->trigger();
    }
    const PdfPages job(printed);
    ASSERT_TRUE(job.isValid());
    EXPECT_TRUE(job.lines(0).first().startsWith(QStringLiteral("Abdeckplatte")) ||
                job.text(0).contains(QStringLiteral("Abdeckplatte")));
    EXPECT_FALSE(job.text(0).contains(QStringLiteral("Achsmodul AM-200 ")));
    EXPECT_FALSE(db().databaseModified());
}

// A renamed card, then its sheet, then undo: the undo still takes the rename back.
TEST_F(JobSheetCatalogTest, UndoAfterASheetTakesBackTheCommandBefore)
{
    openDemo();
    ASSERT_TRUE(page->renameEntry(1012, QStringLiteral("Abdeckplatte neu")));
    settle();
    const QString path = dirPath(QStringLiteral("renamed.pdf"));
    prompt.answerSaveFile(path);
    QMenu* popup = page->prepareCardPopup(rowOf(QStringLiteral("Abdeckplatte neu")));
    sheetAction(popup, "actJobSheetPdf")->trigger();
    EXPECT_TRUE(PdfPages(path).text(0).contains(QStringLiteral("Abdeckplatte neu")));
    ASSERT_TRUE(db().history().canUndo());
    ASSERT_TRUE(db().history().undo());
    settle();
    page->reloadLevel();
    EXPECT_GE(rowOf(QStringLiteral("Abdeckplatte")), 0);
}

} // namespace
