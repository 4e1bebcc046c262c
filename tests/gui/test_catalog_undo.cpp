/*
 * Drives the catalog's editing commands through the running GUI and checks the undo history
 * against the database tables. Each entry of undoCases prepares the focus, runs one command and
 * names the text the Edit menu's undo item must begin with. The parameterised test then compares
 * tables, generator values, views and family focus before the command, after it, after undo and
 * after redo. The later tests run sequences: saving, the SQL window, opening a job or another
 * database, undoing a group the page stands in, a new command after undo, a random walk of
 * commands, and leaving a group. Every step is followed by settle() and prompt.clear() so the next
 * check starts from a quiet state with no pending questions.
 */
#include "CatalogUndoFixture.h"

// ------------------------------------------------------------------ every command

class CatalogUndoCommands;

struct UndoCase
{
    const char* name;
    std::function<void(CatalogUndoCommands&)> prepare; // may be empty
    std::function<void(CatalogUndoCommands&)> command;
    QString undoText; // the menu's text begins so
    // Not yet passing: the reason, shown when the case is skipped (empty: runs).
    const char* open = "";
};

// Test names and messages show the case by its name, not as raw bytes.
inline void PrintTo(const UndoCase& c, std::ostream* os)
{
    *os << c.name;
}

// The using-declarations make the fixture's protected members public here, so the free helpers and
// the case lambdas below, which get only a CatalogUndoCommands&, can call them.
class CatalogUndoCommands : public CatalogUndoTest, public ::testing::WithParamInterface<UndoCase>
{
public:
    using CatalogUndoTest::answerNameDialog;
    using CatalogUndoTest::families;
    using CatalogUndoTest::focus;
    using CatalogUndoTest::open;
    using CatalogUndoTest::page;
    using CatalogUndoTest::prompt;
    using CatalogUndoTest::settle;
    using CatalogUndoTest::showTab;
    using CatalogUndoTest::view;
    using CatalogUndoTest::cardIndex;
    using CatalogUndoTest::m_app;
};

namespace {

FamilyListView& familyList(CatalogUndoCommands& t) { return *t.families()->familyList(); }

// Switches to tab 0 before focusing, because the family list is reached there, and then processes
// pending events so the change of focus has been handled before the case goes on.
void focusFamily(CatalogUndoCommands& t, int generic)
{
    t.showTab(0);
    ASSERT_TRUE(familyList(t).focusFamily(generic));
    QCoreApplication::processEvents();
}

void focusContent(CatalogUndoCommands& t, const QString& name)
{
    // Looks the name up in column 1 and selects column 0 of the matching row. If no row matches,
    // FAIL() records a fatal failure but returns only from this helper, so the caller keeps
    // running.
    FamilyContentModel* model = t.families()->contentModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 1).data().toString() == name) {
            t.families()->contentView()->setCurrentIndex(model->index(row, 0));
            return;
        }
    FAIL() << "no content row " << name.toStdString();
}

void focusCatalog(CatalogUndoCommands& t, const QString& name)
{
    // Same search as focusContent, but in column 0 of the catalog list.
    QTableView* list = t.families()->catalogList()->view();
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->model()->index(row, 0).data().toString() == name) {
            list->setCurrentIndex(list->model()->index(row, 0));
            return;
        }
    FAIL() << "no catalog row " << name.toStdString();
}

// Types `text` into a cell of a grid and ends the edit with Enter.
void typeIntoCell(QTableView* view, int row, int column, const QString& text)
{
    view->setFocus();
    const QModelIndex index = view->model()->index(row, column);
    ASSERT_TRUE(index.isValid());
    view->setCurrentIndex(index);
    // edit() opens the delegate's editor and gives it focus, which is why the editor is fetched as
    // the focus widget. If it is not a QLineEdit, ASSERT_NE returns from this helper only.
    view->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Selecting everything first makes the typed text replace the cell's value instead of being
    // added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Leaves the editor a command opened on a new row.
void leaveEditor()
{
    // Escape closes the editor without committing anything typed, so the command's new row keeps
    // the values it was made with; if no line edit has focus, only events are processed.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
}

// Each entry gives a name, an optional preparation, the command, and the prefix of the undo text.
// Where the text holds a name the test does not choose, such as a new family's, the prefix stops
// at the opening quote.
const UndoCase undoCases[] = {
    {"NewJob", nullptr,
     [](CatalogUndoCommands& t) {
         // The dialog answer is set up before the click, because the command asks for the name
         // while it runs.
         t.answerNameDialog(QStringLiteral("Halter neu"));
         t.page->NewJobClick();
     },
     QStringLiteral("Undo new job 'Halter neu'")},
    {"NewGroup", nullptr,
     [](CatalogUndoCommands& t) {
         t.answerNameDialog(QStringLiteral("Gruppe neu"));
         t.page->AddNewGroupClick();
     },
     QStringLiteral("Undo new group 'Gruppe neu'")},
    {"NewJobInAGroup", [](CatalogUndoCommands& t) { t.open(QStringLiteral("Achsmodul AM-200")); },
     [](CatalogUndoCommands& t) {
         t.answerNameDialog(QStringLiteral("Halter innen"));
         t.page->NewJobClick();
     },
     QStringLiteral("Undo new job 'Halter innen'")},
    {"RenameInTheCard", nullptr,
     [](CatalogUndoCommands& t) {
         t.focus(QStringLiteral("Abdeckplatte"));
         // Unlike the next case, the rename goes through the card view's own editor rather than
         // the property card.
         t.view().edit(t.cardIndex(QStringLiteral("Abdeckplatte")));
         auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
         ASSERT_NE(editor, nullptr);
         editor->selectAll();
         QTest::keyClicks(editor, QStringLiteral("Deckel"));
         QTest::keyClick(editor, Qt::Key_Return);
         for (int i = 0; i < 3; ++i)
             QCoreApplication::processEvents();
     },
     QStringLiteral("Undo rename of 'Abdeckplatte'")},
    {"RenameInThePropertyCard", [](CatalogUndoCommands& t) { t.focus(QStringLiteral("Abdeckplatte")); },
     [](CatalogUndoCommands& t) { t.page->propertyNameEdited(QStringLiteral("Deckel")); },
     QStringLiteral("Undo rename of 'Abdeckplatte'")},
    {"MoveByDrag", nullptr, [](CatalogUndoCommands& t) { t.page->MoveCard(1012, 0); },
     QStringLiteral("Undo move of 'Abdeckplatte'")},
    {"MoveInAGroup", [](CatalogUndoCommands& t) { t.open(QStringLiteral("Achsmodul AM-200")); },
     [](CatalogUndoCommands& t) { t.page->MoveCard(110, -1); }, QStringLiteral("Undo move of 'Radnaben'")},
    {"MoveBySequenceNumber", [](CatalogUndoCommands& t) { t.focus(QStringLiteral("Abdeckplatte")); },
     [](CatalogUndoCommands& t) { t.page->propertySeqEdited(QStringLiteral("2")); },
     QStringLiteral("Undo move of 'Abdeckplatte'")},
    {"CutJob", [](CatalogUndoCommands& t) { t.focus(QStringLiteral("Abdeckplatte")); },
     [](CatalogUndoCommands& t) {
         // The command asks for confirmation. The OK is queued beforehand, and the question it
         // answers is cleared from the prompt log after the command.
         t.prompt.answerOk();
         t.page->CutButtonClick();
     },
     QStringLiteral("Undo cut of 'Abdeckplatte'")},
    {"RemoveGroupFromLevel", [](CatalogUndoCommands& t) { t.focus(QStringLiteral("Getriebe GT-40")); },
     [](CatalogUndoCommands& t) {
         t.prompt.answerOk();
         t.page->RemoveFromLevel(false);
     },
     QStringLiteral("Undo cut of 'Getriebe GT-40'")},
    {"RestoreFromRecycleBin", nullptr, [](CatalogUndoCommands& t) { t.page->RestoreFromRecycleBin(1013); },
     QStringLiteral("Undo restore of 'Halter alt'")},
    {"CopyJob", [](CatalogUndoCommands& t) { t.focus(QStringLiteral("Abdeckplatte")); },
     [](CatalogUndoCommands& t) {
         t.answerNameDialog(QStringLiteral("Abdeckplatte 2"));
         QTest::mouseClick(t.m_app->mainForm().findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton);
     },
     QStringLiteral("Undo copy of 'Abdeckplatte'")},
    {"ReferenceFromTheClipboard",
     [](CatalogUndoCommands& t) {
         // The clipboard is filled before opening the group, so the reference is added inside the
         // group that is being shown.
         t.page->setClipboard(1012, 1);
         t.open(QStringLiteral("Getriebe GT-40"));
     },
     [](CatalogUndoCommands& t) { t.m_app->mainForm().findChild<QAction*>(QStringLiteral("mnuAddReference"))->trigger(); },
     QStringLiteral("Undo reference to 'Abdeckplatte'")},
    {"NewFamily", [](CatalogUndoCommands& t) { t.showTab(0); },
     [](CatalogUndoCommands& t) { familyList(t).NewFamily(); }, QStringLiteral("Undo new family '")},
    {"CopyFamily", [](CatalogUndoCommands& t) { focusFamily(t, 1); },
     [](CatalogUndoCommands& t) { familyList(t).CopyFamilyWithName(); },
     QStringLiteral("Undo copy of family 'Achsmodul AM-200'")},
    {"DeleteFamily", [](CatalogUndoCommands& t) { focusFamily(t, 2); },
     [](CatalogUndoCommands& t) {
         t.prompt.answerOk();
         familyList(t).DeleteFamily();
     },
     QStringLiteral("Undo deletion of family 'Getriebe GT-40'")},
    {"AddToFamily",
     [](CatalogUndoCommands& t) {
         focusFamily(t, 2);
         focusCatalog(t, QStringLiteral("Abdeckplatte"));
     },
     [](CatalogUndoCommands& t) { t.families()->AddToFamily(); },
     QStringLiteral("Undo adding of 'Abdeckplatte' to family 'Getriebe GT-40'")},
    {"RemoveFromFamily",
     [](CatalogUndoCommands& t) {
         focusFamily(t, 1);
         focusContent(t, QStringLiteral("Abdeckplatte"));
     },
     [](CatalogUndoCommands& t) {
         t.prompt.answerOk();
         t.families()->RemoveFromFamily();
     },
     QStringLiteral("Undo removal of 'Abdeckplatte' from family 'Achsmodul AM-200'")},
    {"MoveInFamily", [](CatalogUndoCommands& t) { focusFamily(t, 1); },
     [](CatalogUndoCommands& t) { t.families()->MoveInFamily(1012, 1); },
     QStringLiteral("Undo move of 'Abdeckplatte' in family 'Achsmodul AM-200'")},
    {"EmptyFamily", [](CatalogUndoCommands& t) { focusFamily(t, 1); },
     [](CatalogUndoCommands& t) {
         t.prompt.answerOk();
         t.families()->ClearFamily();
     },
     QStringLiteral("Undo emptying of family 'Achsmodul AM-200'")},
    {"RenameFamilyInTheGrid", [](CatalogUndoCommands& t) { focusFamily(t, 2); },
     [](CatalogUndoCommands& t) {
         QTableView* view = familyList(t).view();
         // Types into whichever row the focused family sits on, not into a fixed row.
         typeIntoCell(view, view->currentIndex().row(), 0, QStringLiteral("Getriebe neu"));
     },
     QStringLiteral("Undo rename of family 'Getriebe GT-40'")},
    {"NewModel", [](CatalogUndoCommands& t) { focusFamily(t, 1); },
     [](CatalogUndoCommands& t) {
         t.families()->modelGrid()->NewModel();
         leaveEditor();
     },
     QStringLiteral("Undo new model")},
    {"EditModelMask", [](CatalogUndoCommands& t) { focusFamily(t, 2); },
     [](CatalogUndoCommands& t) { typeIntoCell(t.families()->modelGrid()->view(), 0, 1, QStringLiteral("GT40X??????")); },
     QStringLiteral("Undo edit of model 'GT-40 ")},
    {"DeleteModel",
     [](CatalogUndoCommands& t) {
         focusFamily(t, 2);
         HintTableView* view = t.families()->modelGrid()->view();
         // The first model row is selected so that DeleteModel has a current row to act on.
         view->setCurrentIndex(view->model()->index(0, 0));
     },
     [](CatalogUndoCommands& t) {
         t.prompt.answerOk();
         t.families()->modelGrid()->DeleteModel();
     },
     QStringLiteral("Undo deletion of model 'GT-40 ")},
    {"NewBarcodeMask",
     [](CatalogUndoCommands& t) {
         focusFamily(t, 1);
         focusContent(t, QStringLiteral("Abdeckplatte"));
     },
     [](CatalogUndoCommands& t) {
         t.families()->barcodeGrid()->AddBarcode();
         leaveEditor();
     },
     QStringLiteral("Undo new barcode mask")},
    {"EditBarcodeMask",
     [](CatalogUndoCommands& t) {
         focusFamily(t, 1);
         focusContent(t, QStringLiteral("Abdeckplatte"));
     },
     [](CatalogUndoCommands& t) { typeIntoCell(t.families()->barcodeGrid()->view(), 0, 0, QStringLiteral("ADP-14__")); },
     QStringLiteral("Undo edit of barcode mask 'ADP-1")},
    {"DeleteBarcodeMask",
     [](CatalogUndoCommands& t) {
         focusFamily(t, 1);
         focusContent(t, QStringLiteral("Abdeckplatte"));
         HintTableView* view = t.families()->barcodeGrid()->view();
         view->setCurrentIndex(view->model()->index(0, 0));
     },
     [](CatalogUndoCommands& t) {
         t.prompt.answerOk();
         t.families()->barcodeGrid()->DeleteBarcode();
     },
     QStringLiteral("Undo deletion of barcode mask 'ADP-1")},
};

} // namespace

TEST_P(CatalogUndoCommands, UndoGivesBackEveryRowAndViewAndRedoTheRowsOfTheCommand)
{
    const UndoCase& c = GetParam();
    // A case with a non-empty reason is skipped before any preparation runs, so it leaves nothing
    // behind.
    if (*c.open)
        GTEST_SKIP() << c.open;
    if (c.prepare)
        c.prepare(*this);
    settle();
    // The preparation must not leave an undo step of its own, or the single undo below would not
    // return to this state.
    ASSERT_FALSE(undoAction()->isEnabled());
    const QMap<QString, QStringList> before = tables();
    const QMap<QString, qint64> generatorsBefore = generators();
    const QStringList viewsBefore = views();
    // The family and content focus is saved so it can be set again before views are compared,
    // because the command may move it.
    const QPair<int, int> focusBefore = familyFocus();

    c.command(*this);
    settle();
    prompt.clear(); // the command's own question
    const QMap<QString, QStringList> done = tables();
    const QStringList viewsDone = views();
    const QPair<int, int> focusDone = familyFocus();
    // A command that leaves every table unchanged would make the undo and redo checks below pass
    // trivially, so it fails here.
    ASSERT_NE(done, before) << "the command changed nothing";
    // Action states and texts are read only after the Edit menu has been shown, as a user would
    // see them.
    showEditMenu();
    EXPECT_TRUE(undoAction()->isEnabled());
    EXPECT_TRUE(undoAction()->text().startsWith(c.undoText)) << undoAction()->text().toStdString();
    EXPECT_FALSE(redoAction()->isEnabled());

    pressUndo();
    EXPECT_EQ(tables(), before);
    focusFamilyAndContent(focusBefore); // the focus may have moved with the command
    EXPECT_EQ(views(), viewsBefore);
    showEditMenu();
    EXPECT_FALSE(undoAction()->isEnabled());
    // With the history empty, the undo item goes back to the bare word.
    EXPECT_EQ(undoAction()->text(), QStringLiteral("Undo"));
    EXPECT_TRUE(redoAction()->isEnabled());
    // mid(5) drops "Undo " (five characters), so "Undo new job 'Halter neu'" must be matched by
    // "Redo new job 'Halter neu'".
    EXPECT_TRUE(redoAction()->text().startsWith(QStringLiteral("Redo ") + c.undoText.mid(5)))
        << redoAction()->text().toStdString();

    // The generators are set back to their values from before the command, and the redo must still
    // give back exactly the rows of the first run.
    resetGenerators(generatorsBefore);
    pressRedo();
    EXPECT_EQ(tables(), done);
    focusFamilyAndContent(focusDone);
    EXPECT_EQ(views(), viewsDone);
    showEditMenu();
    EXPECT_TRUE(undoAction()->isEnabled());
    EXPECT_FALSE(redoAction()->isEnabled());
    // Neither undo nor redo may ask or report anything.
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

// Each instance is named after its case, so a failure names the command.
INSTANTIATE_TEST_SUITE_P(Catalog, CatalogUndoCommands, ::testing::ValuesIn(undoCases),
                         [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ sequences across commands

TEST_F(CatalogUndoTest, UndoAfterSaveChangesDoesNothing)
{
    moveAbdeckplatteFirst();
    settle();
    // Saving commits the work, after which the move is no longer undoable.
    action("mnuSaveChanges")->trigger();
    settle();
    const QMap<QString, QStringList> saved = tables();
    showEditMenu();
    EXPECT_FALSE(undoAction()->isEnabled());
    pressUndo();
    EXPECT_EQ(tables(), saved);
    // The moved card is still first, so the undo pressed after the save did nothing.
    EXPECT_EQ(cards().first(), QStringLiteral("Abdeckplatte"));
}

TEST_F(CatalogUndoTest, UndoAfterTheSqlWindowCommittedRolledBackOrWroteLeavesItsWorkAlone)
{
    // Each script runs in its own round, each round starting with a fresh move so that there is an
    // undo step for the script to cut off.
    for (const char* script : {"COMMIT", "ROLLBACK", "update PART set NAME = 'from the window' where PART = 300"}) {
        SCOPED_TRACE(script);
        // The target depends on where the card stands, so every round makes a real change whatever
        // the round before left.
        page->MoveCard(1012, cards().first() == QStringLiteral("Abdeckplatte") ? -1 : 0);
        settle();
        showEditMenu();
        ASSERT_TRUE(undoAction()->isEnabled());
        TfrmBrowser& browser = m_app->browser();
        browser.show();
        QApplication::processEvents();
        auto* input = browser.findChild<QPlainTextEdit*>(QStringLiteral("memoSQL"));
        ASSERT_NE(input, nullptr);
        input->setPlainText(QString::fromLatin1(script));
        // The script is run through the SQL window's own button, as a user would run it.
        QTest::mouseClick(browser.findChild<QPushButton*>(QStringLiteral("btnExecute")), Qt::LeftButton);
        browser.hide();
        // Running the script must not raise any prompt.
        EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
        prompt.clear();
        main().activateWindow();
        // The main window is made active again and the level reloaded before the tables are read.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        page->reloadLevel();
        settle();
        const QMap<QString, QStringList> after = tables();
        pressUndo();
        // Whether the window committed, rolled back or wrote a row, the earlier move must no
        // longer be undoable.
        EXPECT_EQ(tables(), after) << "undo went back behind the SQL window's work";
        showEditMenu();
        EXPECT_FALSE(undoAction()->isEnabled());
        // A new command after that has its own step again.
        page->MoveCard(300, 0);
        settle();
        showEditMenu();
        EXPECT_TRUE(undoAction()->isEnabled());
        pressUndo();
        EXPECT_EQ(tables(), after);
    }
}

TEST_F(CatalogUndoTest, OpeningAJobOrAnotherDatabaseEndsTheHistory)
{
    moveAbdeckplatteFirst();
    settle();
    closeEditorWhenShown();
    open(QStringLiteral("Abdeckplatte")); // the job editor commits before it opens
    showEditMenu();
    EXPECT_FALSE(undoAction()->isEnabled());

    moveAbdeckplatteFirst();
    page->MoveCard(1012, -1);
    settle();
    showEditMenu();
    ASSERT_TRUE(undoAction()->isEnabled());
    // Both answers are queued before the menu action: the file to open, then No to keeping the
    // pending changes.
    prompt.answerOpenFile(copyOf(QStringLiteral("demo.fdb"), QStringLiteral("other.fdb")));
    prompt.answerYesNoCancel(Prompt::Choice::No); // the pending changes are thrown away
    action("mnuOpen")->trigger();
    ASSERT_TRUE(db().isConnected());
    settle();
    showEditMenu();
    EXPECT_FALSE(undoAction()->isEnabled());
    EXPECT_FALSE(redoAction()->isEnabled());
    // The undo count is checked as well as the menu, so no hidden step is left for the new
    // database.
    EXPECT_EQ(db().history().undoCount(), 0);
}

TEST_F(CatalogUndoTest, UndoOfANewGroupTheLevelStandsInGoesBackToTheLevelAbove)
{
    answerNameDialog(QStringLiteral("Gruppe neu"));
    page->AddNewGroupClick();
    settle();
    open(QStringLiteral("Gruppe neu"));
    // The page now stands in the new group, whose PART number is the level.
    ASSERT_EQ(page->currentLevel(), scalar(QStringLiteral("select PART from PART where SHORT = 'Gruppe neu'")));
    pressUndo();
    // Undo removes the group the page stands in, so the page falls back to level 0 and shows the
    // top-level cards again.
    EXPECT_EQ(page->currentLevel(), 0);
    EXPECT_FALSE(cards().contains(QStringLiteral("Gruppe neu")));
    EXPECT_TRUE(cards().contains(QStringLiteral("Abdeckplatte")));
}

TEST_F(CatalogUndoTest, ANewCommandAfterUndoDropsTheRedo)
{
    moveAbdeckplatteFirst();
    settle();
    pressUndo();
    showEditMenu();
    ASSERT_TRUE(redoAction()->isEnabled());
    // Any command run after an undo discards the redo step, and the undo item then names the new
    // command.
    page->MoveCard(300, 0);
    settle();
    showEditMenu();
    EXPECT_FALSE(redoAction()->isEnabled());
    EXPECT_EQ(undoAction()->text(), QStringLiteral("Undo move of 'Pumpenträger PT-7'"));
}

// A long random walk of commands, undos and redos: undoing every step gives back the
// database as it was opened, and what is left at the end passes the checks of a save.
TEST_F(CatalogUndoTest, RandomCommandsAndUndosEndInAConsistentDatabase)
{
    // OGE_RANDOM_SEED repeats a walk whose seed a failed run printed.
    const unsigned seed = randomWalkSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // pick(n) returns an index from 0 to n - 1.
    const auto pick = [&random](int count) { return int(std::uniform_int_distribution<int>(0, count - 1)(random)); };

    const QMap<QString, QStringList> initial = tables();
    // Counts the ROOTs whose SEQ values are not exactly 1 to n. For example, SEQ 1, 2, 4 gives max
    // 4 against a count of 3, so that root is counted.
    const QString gaps = QStringLiteral("select count(*) from (select ROOT from SEQPART group by ROOT "
                                        "having min(SEQ) <> 1 or max(SEQ) <> count(*))");
    // The database may start with such roots, so the walk is checked against this starting count
    // rather than against zero.
    const int initialGaps = scalar(gaps);
    for (int step = 0; step < 60; ++step) {
        const QStringList shown = cards();
        // Fourteen actions, two of which are undo and one redo, so undo is picked twice as often
        // as redo.
        const int action = pick(14);
        SCOPED_TRACE(testing::Message() << "step " << step << " action " << action);
        switch (action) {
        case 0:
            answerNameDialog(QStringLiteral("R%1").arg(step));
            page->NewJobClick();
            break;
        case 1:
            if (!shown.isEmpty()) {
                focus(shown.at(pick(int(shown.size()))));
                page->propertyNameEdited(QStringLiteral("N%1").arg(step));
            }
            break;
        case 2:
            if (!shown.isEmpty())
                page->MoveCard(model().index(pick(int(shown.size())), 0).data(CardModel::PartRole).toInt(),
                               pick(int(shown.size()) + 1) - 1);
            break;
        case 3:
            if (!shown.isEmpty()) {
                focus(shown.at(pick(int(shown.size()))));
                prompt.answerOk();
                page->RemoveFromLevel(false);
            }
            break;
        case 4: {
            RowSet& bin = db().qryPartGarbage();
            // The recycle bin is used only when its row set is open and has rows.
            if (bin.isOpen() && bin.rowCount() > 0)
                page->RestoreFromRecycleBin(bin.valueAt(pick(bin.rowCount()), QStringLiteral("PART")).toInt());
            break;
        }
        case 5:
        case 6:
            pressUndo();
            break;
        case 7:
            pressRedo();
            break;
        case 8: // a copy of a job, or of a group with its first job copied
            if (!shown.isEmpty()) {
                const QString name = shown.at(pick(int(shown.size())));
                focus(name);
                const int part = model().index(rowOf(name), 0).data(CardModel::PartRole).toInt();
                answerNameDialog(QStringLiteral("C%1").arg(step));
                // A NODE of zero takes the group branch. The handler for the copy form is
                // installed before the copy button is clicked, and it checks the first checkable
                // member and answers its name dialog.
                if (scalar(QStringLiteral("select NODE from PART where PART = ?"), {part}) == 0) {
                    TCopyGroupForm* form = &m_app->copyGroupForm();
                    whenShown(form, [this, form, step] {
                        CopyGroupModel* rows = form->model();
                        for (int row = 0; row < rows->rowCount(); ++row)
                            if (rows->flags(rows->index(row, CopyGroupModel::Copy)) & Qt::ItemIsUserCheckable) {
                                answerNameDialog(QStringLiteral("M%1").arg(step));
                                rows->setData(rows->index(row, CopyGroupModel::Copy), Qt::Checked, Qt::CheckStateRole);
                                break;
                            }
                        QTest::mouseClick(form->createButton(), Qt::LeftButton);
                    });
                }
                QTest::mouseClick(main().findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton);
            }
            break;
        case 9:
            showTab(0);
            families()->familyList()->NewFamily();
            break;
        case 10:
        case 11:
        case 12:
        case 13: {
            showTab(0);
            QAbstractItemModel* list = families()->familyList()->view()->model();
            // This break leaves the switch, not the walk, so the step still ends with settle() and
            // the tab switch.
            if (list->rowCount() == 0)
                break;
            families()->familyList()->view()->setCurrentIndex(list->index(pick(list->rowCount()), 0));
            QCoreApplication::processEvents();
            if (action == 10) {
                families()->familyList()->CopyFamilyWithName();
            } else if (action == 11) {
                walkTypeIntoFocusedRow(families()->familyList()->view(), 0, QStringLiteral("F%1").arg(step));
            } else if (action == 12) {
                families()->modelGrid()->NewModel();
                // NewModel opens an editor on the new row, and the mask is typed into that row's
                // column 1.
                walkTypeIntoFocusedRow(families()->modelGrid()->view(), 1, QStringLiteral("W%1??").arg(step));
            } else {
                FamilyContentModel* content = families()->contentModel();
                // A family with no content has nowhere to add a barcode, so the step does nothing
                // more.
                if (content->rowCount() == 0)
                    break;
                families()->contentView()->setCurrentIndex(content->index(pick(content->rowCount()), 0));
                QCoreApplication::processEvents();
                families()->barcodeGrid()->AddBarcode();
                walkTypeIntoFocusedRow(families()->barcodeGrid()->view(), 0, QStringLiteral("B%1__").arg(step));
            }
            break;
        }
        }
        settle();
        prompt.clear();
        // Every step starts back on tab 1, where cards() and focus() work.
        showTab(1);
    }
    EXPECT_EQ(scalar(gaps), initialGaps);
    const QMap<QString, QStringList> walked = tables();
    // Undoing as many times as there are steps must empty the history and give back the tables as
    // they were opened.
    const int steps = db().history().undoCount();
    for (int i = 0; i < steps; ++i)
        pressUndo();
    EXPECT_FALSE(db().history().canUndo());
    EXPECT_EQ(tables(), initial);
    for (int i = 0; i < steps; ++i)
        pressRedo();
    // Redone, every command makes its rows with the numbers it gave them first.
    EXPECT_TRUE(sameRows(tables(), walked));
    EXPECT_EQ(scalar(gaps), initialGaps);
    prompt.clear();
    // After redoing the whole walk, the data must pass a save without an error prompt.
    EXPECT_TRUE(db().SaveChanges());
    // The demo station's own overlapping barcode masks are pointed out once per session;
    // nothing else is said.
    for (const QString& text : prompt.texts())
        EXPECT_TRUE(text.startsWith(_("identical barcodes:"))) << text.toStdString();
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty());
}

// Leaving a group draws its picture anew from its members: that belongs to the command that
// changed the group, and undo takes both back.
TEST_F(CatalogUndoTest, UndoAfterLeavingTheGroupTakesItsNewPictureBackWithTheCommand)
{
    open(QStringLiteral("Achsmodul AM-200"));
    const QMap<QString, QStringList> before = tables();
    answerNameDialog(QStringLiteral("Halter innen"));
    // The new job is made inside the group. Leaving the group then draws the group's picture anew.
    page->NewJobClick();
    settle();
    page->TopLevelButtonClick();
    settle();
    showEditMenu();
    ASSERT_TRUE(undoAction()->isEnabled());
    // Leaving the group adds no step of its own: the newest step is still the new job.
    EXPECT_EQ(undoAction()->text(), QStringLiteral("Undo new job 'Halter innen'"));
    pressUndo();
    EXPECT_EQ(tables(), before);
    // The undo also took back the redrawn picture, since the tables match those from before the
    // job, and the page stays at the top level.
    EXPECT_EQ(page->currentLevel(), 0);
}
