// What the main window tells about the open database: the title's "*" and the status line
// (which database, whether changes are pending, when they were last saved), whichever path
// made the changes, and what it says after a job was saved in the job editor.
#include "EditorTestFixture.h"

#include "base/VersionText.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/JobsPage.h"
#include "jobeditor/ui/TEditForm.h"
#include "script/ui/TfrmBrowser.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

class DesktopStateTest : public EditorTest
{
protected:
    QString statusText(const char* name) const
    {
        auto* label = main().findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    bool marked() const { return main().isWindowModified(); }
    bool pendingShown() const { return statusText("statusPending") == QStringLiteral("changes pending"); }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // A statement typed into the SQL window and run by its button.
    void runInSqlWindow(const QString& sql)
    {
        TfrmBrowser& browser = m_app->browser();
        auto* input = browser.findChild<QPlainTextEdit*>(QStringLiteral("memoSQL"));
        ASSERT_NE(input, nullptr);
        input->setPlainText(sql);
        QTest::mouseClick(browser.findChild<QPushButton*>(QStringLiteral("btnExecute")), Qt::LeftButton);
        settle();
    }
    // The family list's first name edited as a planner does: F2, the text, Return.
    void renameFirstFamily(const QString& name)
    {
        auto* families = main().findChild<QTableView*>(QStringLiteral("familyList"));
        ASSERT_NE(families, nullptr);
        families->setFocus();
        families->setCurrentIndex(families->model()->index(0, 0));
        QTest::keyClick(families, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
};

// Pending or not, as the main transaction holds unsaved work from any path: a grid of the
// Families tab, the SQL window, "save changes" and the open of another database.
TEST_F(DesktopStateTest, TitleAndStatusLineFollowThePendingChangesOfEveryPath)
{
    start({QStringLiteral("editor"), QStringLiteral("-ferox")});
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    EXPECT_EQ(statusText("statusDatabase"), QStringLiteral("No database open"));
    EXPECT_TRUE(statusText("statusPending").isEmpty());
    const QString path = copyOf(QStringLiteral("demo.fdb"));
    openThroughMenu(path);
    ASSERT_TRUE(db().isConnected());
    const QString title = QStringLiteral("Operator guidance editor V") + GetVersionText() + QStringLiteral(" - ") + path;
    EXPECT_EQ(main().windowTitle(), title + QStringLiteral("[*]"));
    EXPECT_EQ(statusText("statusDatabase"), QStringLiteral("Database file: ") + path);
    EXPECT_FALSE(marked());
    EXPECT_EQ(statusText("statusPending"), QStringLiteral("no changes pending"));
    EXPECT_TRUE(statusText("statusSaved").isEmpty());

    // a family renamed in its grid
    renameFirstFamily(QStringLiteral("Umbenannt"));
    EXPECT_TRUE(marked());
    EXPECT_TRUE(pendingShown());
    EXPECT_TRUE(db().databaseModified());

    // "save changes" by its key
    QTest::keyClick(&main(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(marked());
    EXPECT_EQ(statusText("statusPending"), QStringLiteral("no changes pending"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^saved \\d\\d:\\d\\d$")).match(statusText("statusSaved")).hasMatch())
        << statusText("statusSaved").toStdString();

    // a statement of the SQL window (a plain write, no data set of the windows involved)
    runInSqlWindow(QStringLiteral("update FT_FAMILIES set NAME = NAME where GENERIC = -1"));
    EXPECT_TRUE(marked()) << prompt.texts().join('\n').toStdString();
    EXPECT_TRUE(pendingShown());

    // another database: asked about, answered No; the new one has nothing pending
    const QString other = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("other.fdb"));
    prompt.answerOpenFile(other).answerYesNoCancel(Prompt::Choice::No);
    action("mnuOpen")->trigger();
    ASSERT_TRUE(db().isConnected());
    EXPECT_FALSE(marked());
    EXPECT_EQ(statusText("statusPending"), QStringLiteral("no changes pending"));
    EXPECT_EQ(statusText("statusDatabase"), QStringLiteral("Database file: ") + other);
    EXPECT_TRUE(statusText("statusSaved").isEmpty()) << "the time of a save of the other database";
}

// Undoing every command since the open or the last save leaves the database as it was
// then: nothing pending, the title unmarked, and closing asks nothing. Work of another path
// before the command (the SQL window) stays pending after its undo.
TEST_F(DesktopStateTest, UndoingEveryCommandSinceTheSaveLeavesNothingPendingUnlessAnotherPathWrote)
{
    start();
    openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
    ASSERT_TRUE(db().isConnected());
    prompt.clear();
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    renameFirstFamily(QStringLiteral("Umbenannt"));
    ASSERT_TRUE(marked());
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(&main(), key, Qt::ControlModifier);
        settle();
    };
    press(Qt::Key_Z);
    EXPECT_FALSE(marked());
    EXPECT_EQ(statusText("statusPending"), QStringLiteral("no changes pending"));
    EXPECT_FALSE(db().databaseModified());
    press(Qt::Key_Y);
    EXPECT_TRUE(marked());
    EXPECT_TRUE(pendingShown());
    press(Qt::Key_Z);
    EXPECT_FALSE(marked());

    // a write of the SQL window, then a command: its undo leaves the SQL window's work pending
    runInSqlWindow(QStringLiteral("update FT_FAMILIES set NAME = NAME where GENERIC = -1"));
    ASSERT_TRUE(marked());
    m_app->browser().close();
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    renameFirstFamily(QStringLiteral("Wieder umbenannt"));
    press(Qt::Key_Z);
    EXPECT_TRUE(marked());
    EXPECT_TRUE(pendingShown());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

// Enter on a focused card opens it (a group is entered, a job opens in the editor). A
// cancelled job leaves nothing pending; a saved one is committed with the checks of "save
// changes": its card and the status line say so and the export can run.
TEST_F(DesktopStateTest, EnterOpensACardAndAJobSavedInTheEditorIsShownOnItsCardAndInTheStatusLine)
{
    start();
    openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
    ASSERT_TRUE(db().isConnected());
    // the open dialog and the demo's overlapping barcode masks (warned about at the open)
    // are behind us: from here on no message is expected
    prompt.clear();
    EXPECT_FALSE(action("mnuExportChanges")->isEnabled());
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(1);
    auto* page = main().findChild<JobsPage*>(QStringLiteral("tabJobs"));
    ASSERT_NE(page, nullptr);
    CardView* view = page->cardView();
    CardModel* cards = page->cardModel();
    const auto enterOn = [&](int part) {
        const int row = cards->rowOfPart(part);
        ASSERT_GE(row, 0) << part;
        view->setFocus();
        view->setCurrentIndex(cards->index(row, cards->nameColumn()));
        QTest::keyClick(view, Qt::Key_Return);
        settle();
    };
    enterOn(100); // the group "Achsmodul AM-200"
    EXPECT_EQ(page->currentLevel(), 100);

    TEditForm* editor = &m_app->editForm();
    QString opened;
    QTimer::singleShot(0, editor, [editor, &opened] {
        opened = editor->windowTitle();
        editor->reject();
    });
    enterOn(1003);
    EXPECT_TRUE(opened.contains(QStringLiteral("Halter links"))) << opened.toStdString();
    EXPECT_FALSE(marked());
    EXPECT_TRUE(statusText("statusSaved").isEmpty());
    EXPECT_FALSE(action("mnuExportChanges")->isEnabled());

    bool pendingWhileOpen = false;
    QTimer::singleShot(0, editor, [this, editor, &pendingWhileOpen] {
        pendingWhileOpen = marked(); // the job's stored steps are taken out while it is edited
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        if (editor->isVisible()) // refused: the test goes on without hanging
            editor->done(2);
    });
    enterOn(1003);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    EXPECT_TRUE(pendingWhileOpen);
    EXPECT_FALSE(marked());
    EXPECT_EQ(statusText("statusPending"), QStringLiteral("no changes pending"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^job \"Halter links\" saved \\d\\d:\\d\\d$"))
                    .match(statusText("statusSaved"))
                    .hasMatch())
        << statusText("statusSaved").toStdString();
    EXPECT_TRUE(action("mnuExportChanges")->isEnabled());
    EXPECT_TRUE(action("mnuDistributeJobs")->isEnabled());

    // the card of the saved job says so; the others do not
    for (int row = 0; row < cards->rowCount(); ++row) {
        const QModelIndex card = cards->index(row, cards->nameColumn());
        const bool saved = card.data(CardModel::PartRole).toInt() == 1003;
        EXPECT_EQ(card.data(CardModel::SavedRole).toTime().isValid(), saved) << row;
        EXPECT_EQ(card.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("saved ")), saved) << row;
    }
}
