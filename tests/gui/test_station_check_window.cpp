// The station check's window and "where used": a double-click opens the place of a finding
// or a use in the real windows (the job editor on its job and bolt, the family, the tool).
#include "JobsPageFixture.h"

#include "catalog/ui/FamiliesPage.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/StationCheck.h"
#include "jobeditor/ui/StationCheckWindow.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TEditForm.h"
#include "tools/OperationsOverviewModel.h"
#include "tools/ui/GwkProgramPanel.h"
#include "tools/ui/OperationsOverviewPanel.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/WhereUsedWindow.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>

// Fixture for the station check and where-used tests. Its helpers drive the real windows with
// mouse and keys. openedPart and openedBolt hold the job and bolt that the job editor showed when
// it last opened.
class StationCheckWindowTest : public JobsPageTest
{
protected:
    // Double-clicks the line of `tree` whose text contains `text`.
    static bool doubleClick(QTreeWidget* tree, const QString& text)
    {
        // The iterator visits every item depth-first, children included, so findings below their
        // headings are searched too. Only the first item whose column 0 contains the text is
        // clicked.
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it) {
            if (!(*it)->text(0).contains(text))
                continue;
            // Scrolling first puts the item inside the viewport, so the rect's center lands on it
            // and not on some other line.
            tree->scrollToItem(*it);
            const QRect rect = tree->visualItemRect(*it);
            // The single click makes the line current before the double-click, as a person's
            // double-click would.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
            return true;
        }
        // False when no line matches, so callers can ASSERT on it.
        return false;
    }

    // The job editor, once shown: which job and bolt it shows, then closed without saving.
    void recordEditorWhenShown()
    {
        // The callback is registered before the double-click that opens the editor, and it fires
        // once the editor is shown.
        TEditForm* editor = &m_app->editForm();
        whenShown(editor, [this, editor] {
            openedPart = editor->openedPart();
            openedBolt = editor->model().selectedBolt();
            // Rejecting closes the editor without saving, so the database stays as prepared for
            // the test's later steps.
            editor->reject();
        });
    }
    // Both stay 0 until the editor has been shown. The tests compare them with PART and BOLT
    // numbers read from the database.
    int openedPart = 0;
    int openedBolt = 0;

    // In the shown job editor: types each text into its column of the operation row with F2
    // and Enter, as a person does, then presses "save"; the editor is closed either way.
    // False when a cell editor did not open.
    static bool typeAndSave(TEditForm* editor, int row, const QList<std::pair<int, QString>>& cells)
    {
        // The editor window must be active so the key clicks below reach its grid.
        editor->activateWindow();
        OperationsGrid* grid = editor->operationsGrid();
        bool typed = true;
        for (const auto& [column, text] : cells) {
            const QModelIndex at = editor->model().operations().index(row, column);
            grid->setFocus();
            grid->scrollTo(at);
            // The click makes the cell current, so F2 opens the cell editor on this column and not
            // on the one that was current before.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
            QTest::keyClick(grid, Qt::Key_F2);
            // An open cell editor is a visible QLineEdit directly under the grid's viewport.
            // Hidden ones left from earlier cells are skipped.
            auto cellEditor = [grid]() -> QLineEdit* {
                for (QLineEdit* l : grid->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
                    if (l->isVisible())
                        return l;
                return nullptr;
            };
            QLineEdit* line = cellEditor();
            if (!line) {
                // Fallback when F2 did not open an editor: a double-click on the same cell.
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
                line = cellEditor();
            }
            if (!line) {
                typed = false;
                break;
            }
            // Selecting all makes the typed text replace the cell's old value instead of adding to
            // it.
            line->selectAll();
            QTest::keyClicks(line, text);
            QTest::keyClick(line, Qt::Key_Return);
            // Lets the committed value reach the model before the next cell is clicked.
            QCoreApplication::processEvents();
        }
        if (typed)
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        // The editor can still be open when a cell editor was missing or the save did not close
        // it. Rejecting it here leaves no dialog behind for the next test step.
        if (editor->isVisible())
            editor->reject();
        return typed;
    }
};

TEST_F(StationCheckWindowTest, ADoubleClickOnAFindingOpensTheJobAtItsBoltTheFamilyOrTheTool)
{
    // Each statement seeds one finding that the test later finds by its text: the last bolt moved
    // to POS_X 1.5, family 9001 with the quoted name, and tool 19 with the quoted name.
    prepare({QStringLiteral("update BOLTS_POSITION set POS_X = 1.5 where BOLT = (select max(BOLT) from BOLTS_POSITION)"),
             QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'Ohne Modell')"),
             QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (19, 1, 'Neu', 'Neu', 0)")});
    openDemo();
    // The moved bolt and its job, which the editor should show after the double-click.
    const int bolt = scalar(QStringLiteral("select max(BOLT) from BOLTS_POSITION"));
    const int part = scalar(QStringLiteral("select PART from BOLT where BOLT = ?"), {bolt});

    action("mnuStationCheck")->trigger();
    StationCheckWindow* window = main().findChild<StationCheckWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QTreeWidget* list = window->list();
    // One list, a heading per kind with its findings below it.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_GT(list->topLevelItem(i)->childCount(), 0);

    // Armed before the double-click, because the editor opens during it.
    recordEditorWhenShown();
    ASSERT_TRUE(doubleClick(list, QStringLiteral("lies outside the picture")));
    EXPECT_EQ(openedPart, part);
    EXPECT_EQ(openedBolt, bolt);

    ASSERT_TRUE(doubleClick(list, QStringLiteral("\"Ohne Modell\"")));
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    // Tab 0 is where the families page is shown; the family finding switches there.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(main().findChild<FamiliesPage*>()->currentFamily(), 9001);

    ASSERT_TRUE(doubleClick(list, QStringLiteral("\"Neu\"")));
    // Tab 2 holds the tools form; the tool finding switches there and focuses tool 19.
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(m_app->toolsForm().focusedTool(), 19);
    // Only error prompts count, because other messages such as the demo's notice come with every
    // open.
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StationCheckWindowTest, WhereUsedOfAToolAndAProgramListsTheirStepsAndOpensTheJobThere)
{
    openDemo();
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(2);
    TToolsForm& tools = m_app->toolsForm();
    // The tools tab must be current and tool 1 focused before "where used" is triggered, because
    // the action works on the focused tool.
    ASSERT_TRUE(tools.FocusTool(1));
    QCoreApplication::processEvents();
    ASSERT_EQ(tools.focusedTool(), 1);

    QAction* whereUsed = tools.partList()->findChild<QAction*>(QStringLiteral("actToolWhereUsed"));
    ASSERT_NE(whereUsed, nullptr);
    whereUsed->trigger();
    WhereUsedWindow* window = tools.whereUsedWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QTreeWidget* list = window->list();
    // One line per step that uses the tool: each AKTION_02 row of tool 1 that is joined to an
    // AKTION row.
    EXPECT_EQ(list->topLevelItemCount(),
              scalar(QStringLiteral("select count(*) from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 where T.TOOL = 1")));
    ASSERT_GT(list->topLevelItemCount(), 0);

    // The gearbox housing's first step with the tool.
    const int part = scalar(QStringLiteral("select min(B.PART) from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 "
                                           "join BOLT B on B.BOLT = A.BOLT where T.TOOL = 1"));
    QTreeWidgetItem* row = nullptr;
    // The loop stops at the first line whose column 0 ends with the job number in parentheses,
    // e.g. "(12)" for part 12.
    for (int i = 0; i < list->topLevelItemCount() && !row; ++i)
        if (list->topLevelItem(i)->text(0).endsWith(QStringLiteral("(%1)").arg(part)))
            row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    const QString boltText = row->text(1); // "number:name"
    recordEditorWhenShown();
    const QRect rect = list->visualItemRect(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(openedPart, part);
    // Rebuilds column 1's text from the opened bolt. For example, SEQ 3 and NAME "Arm" give
    // "3:Arm", which must equal the clicked line's text.
    EXPECT_EQ(QStringLiteral("%1:%2").arg(scalar(QStringLiteral("select SEQ from BOLT where BOLT = ?"), {openedBolt}))
                  .arg(column(QStringLiteral("select trim(NAME) from BOLT where BOLT = ?"), {openedBolt}).value(0).toString()),
              boltText);

    // Tool and programs named as the Tools tab and the job editor's tool rows name them, not
    // by the program's key.
    const auto programText = [&](int key) {
        // The program's text as its three fields joined by " | ". An empty string results when the
        // key has no GWK row.
        return column(QStringLiteral("select WKZGNR || ' | ' || trim(DATEINAME) || ' | ' || trim(MODUS) from GWK "
                                     "where TOOL = 1 and PROGRAM = ?"),
                      {key})
            .value(0)
            .toString();
    };
    auto* heading = window->findChild<QLabel*>(QStringLiteral("whereUsedHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->text().startsWith(QStringLiteral("Tool 1 (GWK-1 Band 3) is used by"))) << heading->text().toStdString();
    QSet<QString> shownPrograms;
    // Column 5 holds the program text. Comparing sets ignores the order of lines and any
    // duplicates.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shownPrograms << list->topLevelItem(i)->text(5);
    QSet<QString> storedPrograms;
    for (const QVariant& key : column(QStringLiteral("select distinct T.PROGRAM from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 "
                                                     "where T.TOOL = 1")))
        storedPrograms << programText(key.toInt());
    EXPECT_EQ(shownPrograms, storedPrograms);

    // A program of the tool: its popup lists the steps that use it.
    GwkProgramPanel* programs = tools.programPanel();
    const int program = scalar(QStringLiteral("select max(PROGRAM) from GWK where TOOL = 1"));
    // Called directly rather than through the popup's action. It refills the same window, so list
    // and heading are read again below.
    tools.ShowProgramUses(1, program);
    EXPECT_EQ(list->topLevelItemCount(),
              scalar(QStringLiteral("select count(*) from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 "
                                    "where T.TOOL = 1 and T.PROGRAM = ?"),
                     {program}));
    ASSERT_GT(list->topLevelItemCount(), 0);
    EXPECT_TRUE(heading->text().startsWith(QStringLiteral("Program %1 of tool 1 (GWK-1 Band 3)").arg(programText(program))))
        << heading->text().toStdString();
    // Only the popup's action is checked for existence; it is not triggered.
    ASSERT_NE(programs->programMenu()->findChild<QAction*>(QStringLiteral("actProgramWhereUsed")), nullptr);

    // The refusal to delete the used tool names its jobs.
    prompt.clear();
    // The prompts are cleared just before, so value(0) is this delete's refusal.
    QAction* remove = tools.partList()->findChild<QAction*>(QStringLiteral("actDeleteTool"));
    remove->trigger();
    const QString refusal = prompt.texts(ScriptedPrompt::Kind::Message).value(0);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Can't delete the tool that is used in active tightening operation!\n"
                                                  "It is used by these jobs:\n")))
        << refusal.toStdString();
    // The refusal names the job by its number in parentheses, as the where-used lines do.
    EXPECT_TRUE(refusal.contains(QStringLiteral("(%1)").arg(part))) << refusal.toStdString();
}

// A job opened from "where used" and saved with another torque: the Tools tab's overview of
// operations and the list of uses show the saved job, not what they read before.
TEST_F(StationCheckWindowTest, AJobSavedFromWhereUsedIsShownAsSavedInTheToolsTab)
{
    openDemo();
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(2);
    TToolsForm& tools = m_app->toolsForm();
    // The lowest tool number that any operation uses, so the where-used list is not empty.
    const int tool = scalar(QStringLiteral("select min(TOOL) from AKTION_02"));
    ASSERT_TRUE(tools.FocusTool(tool));
    QCoreApplication::processEvents();
    tools.partList()->findChild<QAction*>(QStringLiteral("actToolWhereUsed"))->trigger();
    WhereUsedWindow* window = tools.whereUsedWindow();
    ASSERT_TRUE(window && window->isVisible());
    QTreeWidget* list = window->list();
    ASSERT_GT(list->topLevelItemCount(), 0);
    // Kept to show that the save changes a torque but not the number of uses.
    const int usesBefore = list->topLevelItemCount();

    auto torques = [&tools] {
        QList<double> out;
        const OperationsOverviewModel& model = *tools.overviewPanel()->model();
        // The torques as the Tools tab's overview model holds them now. It is read again after the
        // save to see whether the model was refreshed.
        for (int r = 0; r < model.dataRowCount(); ++r)
            out << model.value(r, OperationsOverviewModel::Torque).toDouble();
        return out;
    };
    // Without this, finding 10.25 after the save would not prove that the overview was reread.
    ASSERT_FALSE(torques().contains(10.25));

    // In the editor: the focused bolt's operation gets the torque 10.25 (typed), then "save".
    TEditForm* editor = &m_app->editForm();
    // Stays false if the editor never appears, so the ASSERT below also catches an editor that did
    // not open.
    bool typed = false;
    whenShown(editor, [editor, &typed] {
        // Limits that take the new target, then the target.
        const int row = editor->operationsGrid()->currentIndex().isValid() ? editor->operationsGrid()->currentIndex().row() : 0;
        typed = typeAndSave(editor, row,
                            {{OperationList::TMinColumn, QStringLiteral("1")},
                             {OperationList::TMaxColumn, QStringLiteral("99")},
                             {OperationList::TColumn, QStringLiteral("10.25")}});
    });
    const QRect rect = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    // The first use line opens the editor, and the registered callback types and saves there.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(typed) << "no cell editor opened";
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
    // Exactly one stored operation with the typed target proves the save reached the database.
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where T = 10.25")), 1);

    EXPECT_TRUE(torques().contains(10.25));
    EXPECT_TRUE(window->isVisible());
    // The window stays open through the save and still lists the same number of uses.
    EXPECT_EQ(window->list()->topLevelItemCount(), usesBefore);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnCloseWhereUsed")), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

// A finding opened from the station check's window, mended in the job editor and saved: back in
// the window, the finding is gone and the others stay.
TEST_F(StationCheckWindowTest, AFindingMendedInTheJobEditorIsGoneFromTheWindowAfterTheSave)
{
    // One operation of the demo with a target above its upper limit.
    prepare({QStringLiteral("update AKTION_01 set T = T_MAX + 5 where VAR1 = (select min(VAR1) from AKTION_01 "
                            "where VAR1 in (select VAR1 from AKTION))"),
             QStringLiteral("update BOLTS_POSITION set POS_X = 1.5 where BOLT = (select max(BOLT) from BOLTS_POSITION)")});
    // The first statement puts one operation's target 5 above its T_MAX, giving the finding to
    // mend. The second gives the finding that must stay.
    openDemo();
    action("mnuStationCheck")->trigger();
    StationCheckWindow* window = main().findChild<StationCheckWindow*>();
    ASSERT_TRUE(window && window->isVisible());
    // Reads column 0 of every item, headings included, each time it is called, so the calls after
    // the save see the refreshed list.
    auto lines = [window] {
        QStringList out;
        for (QTreeWidgetItemIterator it(window->list()); *it; ++it)
            out << (*it)->text(0);
        return out;
    };
    const QStringList before = lines();
    const QString finding = before.filter(QStringLiteral("lies above T(+)")).value(0);
    ASSERT_FALSE(finding.isEmpty()) << before.join(QLatin1Char('|')).toStdString();
    // Exactly one such finding, so the comparison below shows that it survives unchanged.
    ASSERT_EQ(before.filter(QStringLiteral("lies outside the picture")).size(), 1);

    TEditForm* editor = &m_app->editForm();
    bool typed = false;
    whenShown(editor, [editor, &typed] {
        const int row = editor->operationsGrid()->currentIndex().isValid() ? editor->operationsGrid()->currentIndex().row() : 0;
        // Typing the upper limit's own text as the target makes the target equal to T_MAX, which
        // ends the "above" finding.
        const QString limit = editor->model().operations().index(row, OperationList::TMaxColumn).data().toString();
        typed = typeAndSave(editor, row, {{OperationList::TColumn, limit}});
    });
    ASSERT_TRUE(doubleClick(window->list(), QStringLiteral("lies above T(+)")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(typed) << "no cell editor opened";
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();

    EXPECT_TRUE(window->isVisible());
    // The window must rebuild its list after the save: the mended finding is gone while the other
    // stays as it was.
    EXPECT_EQ(lines().filter(QStringLiteral("lies above T(+)")), QStringList());
    EXPECT_EQ(lines().filter(QStringLiteral("lies outside the picture")), before.filter(QStringLiteral("lies outside the picture")))
        << lines().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnCloseStationCheck")), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}
