// Looks at every window and dialog of the editor: the real program on a copy of demo.fdb,
// each window at 1280 x 1024 (a dialog at the size it opens with) and at its least size, and
// the message boxes a planner commonly meets, saved as PNG files. Not a test.
//   window_shots <output folder>
// The language follows the locale and LANGUAGE as in the editor (LC_ALL=de_DE.UTF-8 LANGUAGE=de).
// Run it on a screen of 1280 x 1024 (Xvfb) or offscreen.
#include "base/ui/ClippedStyle.h"
#include "ShotTools.h"

#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "base/Translation.h"
#include "base/ui/MessageBoxPrompt.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbStatement.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TEditForm.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "script/ui/TfrmBrowser.h"
#include "station/TDBModule.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/WhereUsedWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include <functional>

using namespace ShotTools;

namespace {

QString g_out;

void settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

void save(QWidget& window, const QString& name)
{
    settle();
    const QString file = QStringLiteral("%1/%2-%3x%4.png").arg(g_out, name).arg(window.width()).arg(window.height());
    shoot(window, file);
}

// At `size` (clamped to the least size the window allows), then at its least size.
void atBothSizes(QWidget& window, const QString& name, QSize size)
{
    window.resize(size);
    save(window, name);
    window.resize(1, 1);
    save(window, name + QStringLiteral("-least"));
    window.resize(size);
}

// The next modal window is saved as it opens and at its least size, then answered by
// `answer` (by default: the button that rejects or says no, else Esc).
void whenModalShows(const QString& name, std::function<void(QWidget*)> answer = {})
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        const QSize opened = modal->size();
        save(*modal, name);
        modal->resize(1, 1);
        save(*modal, name + QStringLiteral("-least"));
        modal->resize(opened);
        if (answer) {
            answer(modal);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::RejectRole) {
                    button->click();
                    return;
                }
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::NoRole) {
                    button->click();
                    return;
                }
            box->buttons().first()->click();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer->start();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_out);
    QTemporaryDir dir;
    const QString db = copyOfDemo(dir);
    QFile ini(dir.filePath(QStringLiteral("editor.ini")));
    if (ini.open(QIODevice::WriteOnly)) {
        QTextStream(&ini) << "[GLOBAL]\nNACHANZUG=1\nSOCKETS_IN_USE=1\nPOSITION_ENCODER_IN_USE=1\nMULTIPLE_STATIONS=1\n"
                          << "[JOB PROPERTY NAMES]\nzeichnungsnr=text\ntaktzeit=int\n"
                          << "[TASK PROPERTY NAMES]\nschraube=text\n"
                          << "[ACTION PROPERTY NAMES]\nhinweis=text\n";
        ini.close();
    }
    MessageBoxPrompt prompt;
    EditorApp editor(prompt, QStringLiteral(OGE_PROGRAM_DIR), {QStringLiteral("editor"), QStringLiteral("-ferox")},
                     ini.fileName());
    TMainForm& main = editor.mainForm();
    prompt.setParentWidget(&main);
    main.setGeometry(0, 0, 1280, 1024);
    main.show();
    save(main, QStringLiteral("main-empty"));

    // the demo's first open warns of identical barcodes
    whenModalShows(QStringLiteral("box-first-open-warning"));
    main.OpenChosenDatabase(db, false);
    settle();

    auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("tabs"));
    const QSize screen(1280, 1024);
    tabs->setCurrentIndex(0);
    if (auto* code = main.findChild<QLineEdit*>(QStringLiteral("barcodeTestCode")))
        code->setText(QStringLiteral("AM200-1234-S"));
    atBothSizes(main, QStringLiteral("main-families"), screen);
    tabs->setCurrentIndex(1);
    atBothSizes(main, QStringLiteral("main-jobs"), screen);
    // inside the first group, with the picture panel's two pages
    {
        FbStatement group(editor.dbModule().taGraficInterface(),
                          QStringLiteral("select first 1 S.SEQ from SEQPART S join PART P on P.PART = S.PART "
                                         "where S.ROOT = 0 and P.NODE = 0 order by S.SEQ"));
        group.execute();
        if (group.fetch()) {
            JobsPage* jobs = main.findChild<JobsPage*>();
            jobs->FocusBySequence(group.value(0).toInt());
            jobs->OpenCatalogEntry();
            atBothSizes(main, QStringLiteral("main-jobs-group"), screen);
            for (const char* name : {"mnuImages", "mnuRepository"})
                if (auto* action = main.findChild<QAction*>(QString::fromLatin1(name))) {
                    action->trigger();
                    atBothSizes(main, QStringLiteral("main-jobs-") + QString::fromLatin1(name).mid(3).toLower(), screen);
                }
            jobs->TopLevelButtonClick();
        }
    }
    tabs->setCurrentIndex(2);
    atBothSizes(main, QStringLiteral("main-tools"), screen);

    // where used of the first tool
    TToolsForm& tools = editor.toolsForm();
    if (tools.FocusTool(1)) {
        settle();
        if (auto* whereUsed = tools.findChild<QAction*>(QStringLiteral("actToolWhereUsed"))) {
            whereUsed->trigger();
            if (WhereUsedWindow* window = tools.whereUsedWindow()) {
                atBothSizes(*window, QStringLiteral("where-used"), window->size());
                window->close();
            }
        }
    }
    tabs->setCurrentIndex(0);

    // the station check
    if (auto* check = main.findChild<QAction*>(QStringLiteral("mnuStationCheck"))) {
        check->trigger();
        settle();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() == QLatin1String("StationCheckWindow")) {
                atBothSizes(*window, QStringLiteral("station-check"), window->size());
                window->close();
            }
    }

    // the SQL window with a result
    TfrmBrowser& browser = editor.browser();
    browser.show();
    if (auto* input = browser.findChild<QPlainTextEdit*>())
        input->setPlainText(QStringLiteral("select * from TOOL"));
    else if (auto* text = browser.findChild<QTextEdit*>())
        text->setPlainText(QStringLiteral("select * from TOOL"));
    browser.btnExecuteClick();
    atBothSizes(browser, QStringLiteral("sql-window"), browser.size());
    browser.close();

    // the name dialog, given a name that is taken
    {
        const QStringList taken{QStringLiteral("Getriebe")};
        whenModalShows(QStringLiteral("name-dialog"));
        editor.nameDialog().AskEntryName(QStringLiteral("Getriebe"), &taken);
    }
    // the group copy dialog on the first group of the catalog
    {
        FbStatement first(editor.dbModule().taGraficInterface(),
                          QStringLiteral("select first 1 P.PART, P.SHORT from PART P where P.NODE = 0 and exists "
                                         "(select 1 from SEQPART S where S.ROOT = P.PART) order by P.PART"));
        first.execute();
        if (first.fetch()) {
            whenModalShows(QStringLiteral("copy-group"));
            editor.copyGroupForm().CopyGroupWithDialog(first.value(0).toInt(), first.value(1).toString(),
                                                       first.value(1).toString() + QStringLiteral(" 2"));
        }
    }

    // message boxes a planner meets often
    whenModalShows(QStringLiteral("box-check-before-export"));
    prompt.confirmYesNo(_("Check the station before it is exported?"));
    whenModalShows(QStringLiteral("box-delete-record"));
    prompt.confirmYesNo(_("Delete record?"));
    FbStatement(editor.dbModule().taGraficInterface(), QStringLiteral("update PART set SHORT = SHORT where PART = 0"))
        .execute(); // a change pending
    whenModalShows(QStringLiteral("box-save-changes"));
    main.findChild<QAction*>(QStringLiteral("mnuClose"))->trigger(); // changes are pending: asks, Cancel

    // the job editor on a demo job with its operations open
    TEditForm& form = editor.editForm();
    if (form.PrepareJob(1006, QStringLiteral("Getriebegehäuse"))) {
        form.show();
        OperationList& operations = form.model().operations();
        for (int row = 0; row < operations.count(); ++row)
            operations.setExpanded(row, true);
        atBothSizes(form, QStringLiteral("job-editor"), screen);
        form.resize(1046, 712);
        save(form, QStringLiteral("job-editor"));
        form.renumberButton()->click();
        save(form, QStringLiteral("job-editor-renumber"));
        form.renumberButton()->click();

        // the pickers
        TToolPrgForm& picker = editor.toolPrgForm();
        QTableView* toolRows = form.operationsGrid()->toolView(1);
        if (toolRows) {
            const QRect cell(toolRows->viewport()->mapToGlobal(QPoint(0, 0)), QSize(120, 20));
            whenModalShows(QStringLiteral("picker-tool"), [&picker](QWidget*) { picker.cancelButton()->click(); });
            form.pickToolClick(1, 0, cell);
            whenModalShows(QStringLiteral("picker-operation"), [&picker](QWidget*) { picker.cancelButton()->click(); });
            form.pickOperationClick(2, cell);
        }
        // a refused entry
        whenModalShows(QStringLiteral("box-error"));
        prompt.showError(_("invalid program number!"));
        // leaving with changes asks
        operations.setExpanded(0, false);
        whenModalShows(QStringLiteral("box-delete-all"));
        form.deleteAllClick(); // "delete all?" answered no

        form.done(2);
    }
    return 0;
}
