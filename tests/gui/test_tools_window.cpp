/*
 * Tests of the Tools tab, each run on the ToolsWindowTest fixture and its seeded database. Each
 * test drives the window through its public calls (FocusTool, NewTool, DeleteTool, NewToolType,
 * DeleteToolType) and through the type rows' models and views. It then checks the outcome twice:
 * once on screen, and once in the tables through sql(). Questions and refusals land in the
 * fixture's prompt object, and answerOk or answerCancel must be set before the call that asks.
 * Where a test first changes rows with exec, reinit makes the window read them again, and
 * showToolsTab matters because first showing the tab changes state such as the operation type
 * filter.
 */
#include "ToolsWindowFixture.h"
#include "ProgramLanguage.h"

#include "firebird/RowSet.h"
#include "tools/OperationsOverviewModel.h"
#include "tools/ui/GwkProgramPanel.h"
#include "tools/ui/OperationsOverviewPanel.h"
#include "tools/ui/ParamsPanel.h"
#include "tools/ui/ScriptEdit.h"
#include "tools/ui/ToolsGrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

TEST_F(ToolsWindowTest, OpeningListsTheTypesWithTheirToolsAndShowsTheFirstOne)
{
    // Each type name gets " +" when its row is expanded, so the expected list shows the first four
    // types expanded and the last four collapsed.
    QStringList names;
    for (int i = 0; i < types()->count(); ++i)
        names << types()->row(i)->name() + (types()->row(i)->isExpanded() ? QStringLiteral(" +") : QString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("GWK-Schrauber +"), QStringLiteral("ERGOSPIN +"),
                                  QStringLiteral("Handwerkzeug +"), QStringLiteral("Modbus-Mutterndreher +"),
                                  QStringLiteral("KEY INPUT"), QStringLiteral("MODBUS TOOLS"), QStringLiteral("BARCODE"),
                                  QStringLiteral("CUSTOM TOOL")}));
    EXPECT_EQ(toolsOf(1), (QStringList{QStringLiteral("1 GWK-1 Band 3"), QStringLiteral("2 GWK-2 Band 3")}));
    EXPECT_EQ(toolsOf(3), (QStringList{QStringLiteral("6 Drehmomentschl."), QStringLiteral("7 Lösewerkzeug")}));

    // the first type with tools: GWK, its first tool, its programs
    EXPECT_EQ(types()->focusedIndex(), 0);
    EXPECT_TRUE(tools->isGwkType());
    EXPECT_EQ(tools->focusedTool(), 1);
    EXPECT_EQ(tools->rightPanel()->currentWidget(), tools->programPanel());
    EXPECT_EQ(tools->programPanel()->model()->rowCount(), 4);
    EXPECT_EQ(tools->selectedProgram().toInt(), 1);
    EXPECT_EQ(tools->operationTypeFilter(), 1); // until the tab is first shown

    // the parameter columns of the type with the tool's values; hidden TYP and NAME
    ToolListModel* model = typeRow(1)->model();
    // Only captions of visible columns are kept, which leaves out the hidden TYP and NAME columns.
    QStringList captions;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!typeRow(1)->view()->isColumnHidden(c))
            captions << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{QStringLiteral(" Tool "), QStringLiteral("Name"), QStringLiteral("IP-Adresse"),
                                     QStringLiteral("Port"), QStringLiteral("Spindel"), QStringLiteral("Aktiv"),
                                     QStringLiteral("Kalibriert am")}));
    // Model column numbers count the hidden columns too. IP-Adresse is the third caption shown but
    // column 4, and Aktiv is the sixth caption shown but column 7.
    EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("192.168.30.11"));
    EXPECT_EQ(model->index(1, 7).data().toString(), QStringLiteral("True"));

    // without LEVEL: no scripts, no parameter panel
    EXPECT_FALSE(tools->paramsPanelVisible());
    EXPECT_TRUE(typeRow(1)->scriptEdit()->isHidden());

    // Showing the tab is what moves the operation type filter from 1 to 0, so the earlier check
    // must come before this call.
    showToolsTab();
    EXPECT_EQ(tools->operationTypeFilter(), 0);
    EXPECT_EQ(tools->pickMode(), 0);
}

TEST_F(ToolsWindowTest, NewToolTakesTheLowestFreeChannelAndOffersTheFreeOnes)
{
    // Deleting tool 3 frees its channel. With tools 1, 2 and 4 to 7 left, the lowest free channels
    // become 3, 8 and 9; reinit makes the window read the change.
    exec(QStringLiteral("delete from TOOL where TOOL = 3"));
    reinit();
    showToolsTab();
    focusType(2);
    EXPECT_EQ(tools->FreeChannelNumbers().mid(0, 3), (QList<int>{3, 8, 9}));

    tools->NewTool();
    settle();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    // The new tool is appended after the existing one with no short name yet, hence the trailing
    // blank in "3 ".
    EXPECT_EQ(toolsOf(2), (QStringList{QStringLiteral("4 EC-Spin 2"), QStringLiteral("3 ")}));
    EXPECT_EQ(sql(QStringLiteral("select TYP, NAME, SHORT from TOOL where TOOL = 3")),
              QStringList{QStringLiteral("2|unbekannt|<null>")});
    EXPECT_EQ(tools->focusedTool(), 3);
    EXPECT_TRUE(db().databaseModified());

    // the editor of the channel is open: the new number first, then the free ones
    auto* combo = typeRow(2)->view()->findChild<QComboBox*>(QStringLiteral("channelEditor"));
    ASSERT_NE(combo, nullptr);
    QStringList choices;
    for (int i = 0; i < combo->count(); ++i)
        choices << combo->itemText(i);
    EXPECT_EQ(choices.mid(0, 3), (QStringList{QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("9")}));
    // The combo offers the tool's own number 3 plus the thirteen channels still free: twenty
    // channels minus the seven used by tools 1 to 7 leaves 8 to 20.
    EXPECT_EQ(choices.size(), 1 + 13);

    // choosing another channel renumbers the tool
    combo->setCurrentIndex(2);
    typeRow(2)->view()->commitPendingEdit();
    EXPECT_EQ(sql(QStringLiteral("select TOOL from TOOL where NAME = 'unbekannt'")), QStringList{QStringLiteral("9")});
    EXPECT_EQ(tools->FreeChannelNumbers().first(), 3);
}

TEST_F(ToolsWindowTest, TwentyToolsAreTheLimitAndANumberAboveTwentyTakesNoChannel)
{
    // Tools 8 to 19 together with tools 1 to 7 take nineteen channels, leaving only 20 free.
    for (int tool = 8; tool <= 19; ++tool)
        exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (%1, 3, 'T%1', 'T%1')").arg(tool));
    // Tool 25 lies above twenty and takes no channel, so the free list stays {20} and the tool is
    // still listed under its type.
    exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (25, 3, 'Old', 'Old')"));
    reinit();
    focusType(3);
    EXPECT_EQ(tools->FreeChannelNumbers(), QList<int>{20});
    // This new tool takes channel 20, after which all twenty channels are used.
    tools->NewTool();
    settle();
    EXPECT_TRUE(toolsOf(3).contains(QStringLiteral("25 Old")));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TOOL where TOOL in (20, 25)")), QStringList{QStringLiteral("2")});

    // The snapshot lets the test show that the refused second NewTool inserts nothing.
    const QStringList before = sql(QStringLiteral("select TOOL from TOOL order by TOOL"));
    tools->NewTool();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Tool limits(20) exceeded!")});
    EXPECT_EQ(sql(QStringLiteral("select TOOL from TOOL order by TOOL")), before);
}

TEST_F(ToolsWindowTest, AToolThatAnOperationUsesIsNotDeleted)
{
    showToolsTab();
    ASSERT_TRUE(tools->FocusTool(6));
    tools->DeleteTool();
    // The refusal's first line, then the jobs that use it.
    ASSERT_EQ(prompt.texts().size(), 1);
    EXPECT_EQ(prompt.texts().first().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Can't delete the tool that is used in active tightening operation!"));
    EXPECT_TRUE(prompt.texts().first().contains(QStringLiteral("\nIt is used by these jobs:\n"))) << prompt.texts().first().toStdString();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TOOL where TOOL = 6")), QStringList{QStringLiteral("1")});

    // an unused one is deleted after the question; its values stay
    focusType(3);
    // The new tool gets channel 8, the lowest free one; commitPendingEdit closes the channel
    // editor that NewTool opened.
    tools->NewTool();
    settle();
    typeRow(3)->view()->commitPendingEdit();
    const int added = tools->focusedTool();
    ASSERT_EQ(added, 8);
    // Row 2 is the new tool, after 6 and 7. A value is written under it to show that deleting the
    // tool leaves its TT_VALUES row in place.
    typeRow(3)->model()->setData(typeRow(3)->model()->index(2, 4), QStringLiteral("PM-1"));
    prompt.clear();
    // The cancelled question keeps the tool and the accepted one deletes it. Both questions are
    // recorded, hence the two "Delete record?" texts.
    prompt.answerCancel();
    tools->DeleteTool();
    EXPECT_EQ(toolsOf(3).size(), 3);
    prompt.answerOk();
    tools->DeleteTool();
    EXPECT_EQ(prompt.texts(), (QStringList{QStringLiteral("Delete record?"), QStringLiteral("Delete record?")}));
    EXPECT_EQ(toolsOf(3), (QStringList{QStringLiteral("6 Drehmomentschl."), QStringLiteral("7 Lösewerkzeug")}));
    EXPECT_TRUE(sql(QStringLiteral("select TOOL from TOOL where TOOL = 8")).isEmpty());
    EXPECT_EQ(sql(QStringLiteral("select VAL from TT_VALUES where TOOL_ID = 8")), QStringList{QStringLiteral("PM-1")});
    EXPECT_EQ(tools->FreeChannelNumbers().first(), 8);
}

TEST_F(ToolsWindowTest, TheNameIsKeptInBothNameColumns)
{
    ToolListModel* model = typeRow(2)->model();
    // Writing the short name also writes NAME, and the NAME column reads the same value back.
    ASSERT_TRUE(model->setData(model->index(0, model->columnOfField(QStringLiteral("SHORT"))), QStringLiteral("EC 1")));
    EXPECT_EQ(sql(QStringLiteral("select NAME, SHORT from TOOL where TOOL = 3")), QStringList{QStringLiteral("EC 1|EC 1")});
    EXPECT_EQ(model->index(0, model->columnOfField(QStringLiteral("NAME"))).data().toString(), QStringLiteral("EC 1"));
}

TEST_F(ToolsWindowTest, ToolDescriptionsByKindAndForUnknownTools)
{
    // For the ERGOSPIN tool 3, the program text is just the program number 12.
    const tToolOperation ergo = tools->ToolDescription(3, 12);
    EXPECT_EQ(ergo.kind, QStringLiteral("ERGOSPIN"));
    EXPECT_EQ(ergo.toolName, QStringLiteral("EC-Spin 1"));
    EXPECT_EQ(ergo.programText, QStringLiteral("12"));

    // With MODUS null, program 3's text loses its third part, while program 2 keeps "|
    // Drehmoment/Winkel".
    exec(QStringLiteral("update GWK set MODUS = null where PROGRAM = 3"));
    // Program texts come from the loaded programs; that is why tool 2's program 6 gives an empty
    // text further down.
    ASSERT_TRUE(tools->FocusTool(1)); // loads the programs of tool 1
    EXPECT_EQ(tools->ToolDescription(1, 2).programText, QStringLiteral("2 | M8 Endanzug 25 Nm | Drehmoment/Winkel"));
    EXPECT_EQ(tools->ToolDescription(1, 3).programText, QStringLiteral("3 | M10 Endanzug 48 Nm"));
    EXPECT_EQ(tools->ToolDescription(1, 3).kind, QStringLiteral("GWK"));
    // programs of a tool not loaded, and unknown tools
    EXPECT_TRUE(tools->ToolDescription(2, 6).programText.isEmpty());
    // Tool 6 has a name but no kind. Tool 15 is not stored, so its kind, name and program text are
    // all empty.
    const tToolOperation manual = tools->ToolDescription(6, 0);
    EXPECT_TRUE(manual.kind.isEmpty());
    EXPECT_EQ(manual.toolName, QStringLiteral("Drehmomentschl."));
    const tToolOperation unknown = tools->ToolDescription(15, 1);
    EXPECT_TRUE(unknown.kind.isEmpty() && unknown.toolName.isEmpty() && unknown.programText.isEmpty());
}

TEST_F(ToolsWindowTest, GwkProgramsCarryTheFocusedToolAndUsedOnesStay)
{
    showToolsTab();
    ASSERT_TRUE(tools->FocusTool(2));
    GwkProgramPanel* programs = tools->programPanel();
    EXPECT_EQ(programs->model()->rowCount(), 4);
    // The new program is stored as program 9 under the focused tool 2 and becomes the selected
    // program.
    programs->NewProgram();
    programs->view()->commitPendingEdit();
    EXPECT_EQ(sql(QStringLiteral("select TOOL from GWK where PROGRAM = 9")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(tools->selectedProgram().toInt(), 9);

    // program 5 is used by operations: refused; the new one goes without a question
    programs->view()->setCurrentIndex(programs->model()->index(0, 2));
    EXPECT_EQ(tools->selectedProgram().toInt(), 5);
    programs->DeleteProgram();
    // The refusal's first line, then the jobs that use it.
    ASSERT_EQ(prompt.texts().size(), 1);
    EXPECT_EQ(prompt.texts().first().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Can't delete the program that is used in active tightening operation!"));
    EXPECT_TRUE(prompt.texts().first().contains(QStringLiteral("\nIt is used by these jobs:\n"))) << prompt.texts().first().toStdString();
    // Row 4 is the new program 9, which no operation uses. It is deleted without a question, so
    // the prompt count stays at one.
    programs->view()->setCurrentIndex(programs->model()->index(4, 2));
    programs->DeleteProgram();
    EXPECT_EQ(prompt.texts().size(), 1);
    EXPECT_EQ(sql(QStringLiteral("select PROGRAM from GWK where TOOL = 2 order by PROGRAM")),
              (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
}

TEST_F(ToolsWindowTest, TheOverviewsCaptionsAreReadable)
{
    OperationsOverviewPanel* overview = tools->overviewPanel();
    QHeaderView* header = overview->view()->header();
    const QFontMetrics metrics(header->font());
    // Each visible column must be wider than its caption in the header's font; hidden columns are
    // skipped.
    for (int c = 0; c < overview->model()->columnCount(); ++c) {
        const QString caption = overview->model()->headerData(c, Qt::Horizontal).toString();
        if (!overview->view()->isColumnHidden(c)) {
            EXPECT_GT(overview->view()->columnWidth(c), metrics.horizontalAdvance(caption)) << caption.toStdString();
        }
    }
}

TEST_F(ToolsWindowTest, TheOverviewFollowsTheFocusedToolTheCheckBoxAndGrouping)
{
    showToolsTab();
    OperationsOverviewPanel* overview = tools->overviewPanel();
    // In Warning mode the tester reports model inconsistencies as warnings for the rest of the
    // test instead of failing at once.
    QAbstractItemModelTester tester(overview->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_TRUE(tools->FocusTool(6));
    EXPECT_EQ(tools->rightPanel()->currentWidget(), overview);
    // Collects the Tool value of each data row the overview currently shows.
    const auto toolsShown = [&] {
        QSet<int> shown;
        for (int row : overview->model()->shownDataRows())
            shown << overview->model()->value(row, OperationsOverviewModel::Tool).toInt();
        return shown;
    };
    EXPECT_EQ(toolsShown(), QSet<int>{6});
    ASSERT_TRUE(tools->FocusTool(3));
    EXPECT_EQ(toolsShown(), QSet<int>{3});
    // Clicking the box lifts the filter on the focused tool, so the operations of all seven tools
    // appear.
    overview->toolOnlyBox()->click();
    EXPECT_EQ(toolsShown(), (QSet<int>{1, 2, 3, 4, 5, 6, 7}));
    // each operation with its tool row once, though several actions link it
    EXPECT_EQ(overview->model()->dataRowCount(),
              sql(QStringLiteral("select count(*) from (select distinct a.NAME, b.TOOL, b.PROGRAM, a.T, a.A, a.T_MIN, "
                                 "a.T_MAX, a.A_MIN, a.A_MAX, b.BIT, a.VORSCHRIFT, b.SEQ from AKTION_01 a "
                                 "join AKTION c on c.VAR1 = a.VAR1 join AKTION_02 b on c.VAR2 = b.VAR2)"))
                  .first()
                  .toInt());

    using M = OperationsOverviewModel;
    EXPECT_TRUE(overview->view()->isColumnHidden(M::Type));
    // Grouping by Tool hides the Tool column, shows Type and hides Id; the top-level rows are then
    // the groups, one per tool.
    overview->setGrouping({M::Tool});
    EXPECT_TRUE(overview->view()->isColumnHidden(M::Tool));
    EXPECT_FALSE(overview->view()->isColumnHidden(M::Type));
    EXPECT_TRUE(overview->view()->isColumnHidden(M::Id));
    EXPECT_EQ(overview->model()->rowCount(), 7); // one group per tool
}

TEST_F(ToolsWindowTest, LeavingTheTabPostsTheCellBeingEdited)
{
    showToolsTab();
    ToolListView* view = typeRow(2)->view();
    const QModelIndex name = typeRow(2)->model()->index(1, typeRow(2)->model()->columnOfField(QStringLiteral("SHORT")));
    view->setCurrentIndex(name);
    view->edit(name);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(name));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("EC rechts"));
    // Switching the main tab while the line editor still holds text must post that edit, and it
    // reaches both NAME and SHORT.
    main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    EXPECT_EQ(sql(QStringLiteral("select NAME, SHORT from TOOL where TOOL = 4")),
              QStringList{QStringLiteral("EC rechts|EC rechts")});
    EXPECT_TRUE(db().databaseModified());
}

TEST_F(ToolsWindowTest, ToolTypesAreAddedAndDeleted)
{
    showToolsTab();
    tools->NewToolType();
    EXPECT_EQ(sql(QStringLiteral("select NAME, DESCRIPTION, SCRIPT from TT_TOOLTYPE where FID = 10")),
              QStringList{QStringLiteral("???|0|empty")});
    ASSERT_EQ(types()->focusedRow()->typeId(), 10);
    EXPECT_EQ(types()->focusedRow()->name(), QStringLiteral("???"));
    EXPECT_FALSE(tools->isGwkType());

    prompt.answerCancel();
    tools->DeleteToolType();
    // After the cancelled question the type stays, still last in the list.
    EXPECT_EQ(types()->indexOfType(10), types()->count() - 1);
    prompt.answerOk();
    tools->DeleteToolType();
    EXPECT_EQ(types()->indexOfType(10), -1);
    EXPECT_TRUE(sql(QStringLiteral("select FID from TT_TOOLTYPE where FID = 10")).isEmpty());
}

TEST_F(ToolsWindowTest, OpeningAnotherDatabaseShowsItsToolsOnly)
{
    showToolsTab();
    ASSERT_TRUE(tools->FocusTool(4));
    // The file answer is set before mnuOpen is triggered. Afterwards the prompt is cleared so that
    // only later texts are checked.
    prompt.answerOpenFile(copyOf(QStringLiteral("basic.fdb")));
    action("mnuOpen")->trigger();
    ASSERT_TRUE(db().isConnected());
    prompt.clear();
    QStringList names;
    for (int i = 0; i < types()->count(); ++i)
        names << types()->row(i)->name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("KEY INPUT"), QStringLiteral("MODBUS TOOLS"), QStringLiteral("BARCODE"),
                                  QStringLiteral("CUSTOM TOOL")}));
    // The opened database has types but no tools, so no type is focused, the focused tool is 0 and
    // all twenty channels are free.
    EXPECT_EQ(types()->focusedIndex(), -1); // no type has tools
    EXPECT_EQ(tools->focusedTool(), 0);
    EXPECT_EQ(tools->FreeChannelNumbers().size(), 20);
    // Tool 4 of the previous database leaves no description behind.
    EXPECT_TRUE(tools->ToolDescription(4, 0).toolName.isEmpty());

    // the first tool of the new station
    showToolsTab();
    // The first new tool of type 9 takes channel 1 and is the only TOOL row.
    focusType(9);
    tools->NewTool();
    settle();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sql(QStringLiteral("select TOOL, TYP, NAME from TOOL")), QStringList{QStringLiteral("1|9|unbekannt")});
    EXPECT_EQ(tools->focusedTool(), 1);
}

// A yes/no parameter reads in the planner's language and is stored as the stations read it.
TEST_F(ToolsWindowTest, AYesNoParameterIsShownInTheLanguageAndStoredAsTheStationsReadIt)
{
    // The language object holds German for this scope. The display role shows "ja" or "nein",
    // while the edit role keeps the stored "True" or "False".
    ProgramLanguage german(QStringLiteral("de"));
    showToolsTab();
    ToolListModel* model = typeRow(1)->model();
    auto* view = typeRow(1)->view();
    const QModelIndex active = model->index(1, 7); // "Aktiv" of GWK-2
    EXPECT_EQ(active.data().toString(), QStringLiteral("ja"));
    EXPECT_EQ(active.data(Qt::EditRole).toString(), QStringLiteral("True"));

    view->setCurrentIndex(active);
    view->edit(active);
    auto* combo = view->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The empty first item comes before the "ja" and "nein" choices.
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("ja"), QStringLiteral("nein")}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("ja"));
    // Item 2 is "nein". Moving the current index to another cell commits the choice, with no
    // explicit commitPendingEdit.
    combo->setCurrentIndex(2);
    view->setCurrentIndex(model->index(1, 4)); // leaving the cell takes the choice
    settle();
    EXPECT_EQ(active.data(Qt::EditRole).toString(), QStringLiteral("False"));
    EXPECT_EQ(active.data().toString(), QStringLiteral("nein"));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}
