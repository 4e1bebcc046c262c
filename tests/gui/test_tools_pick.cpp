/*
 * Tests lending the tools window to a picker dialog through ToolsWindowLoan. While a loan lives,
 * the window sits in the dialog in a pick mode with an operation type filter and editing is shut
 * off. Accept fills a tTightOperation from the focused tool, program or overview row, and a double
 * click in the list that matches the pick mode emits pickAccepted. The fixture shows the tools tab
 * and builds a bare dialog with a layout before each test, and everything() takes a snapshot of
 * the TOOL and GWK tables so a test can check that a loan wrote nothing.
 */
#include "ToolsWindowFixture.h"

#include "tools/OperationsOverviewModel.h"
#include "tools/ui/GwkProgramPanel.h"
#include "tools/ui/OperationsOverviewPanel.h"
#include "tools/ui/OverviewTreeView.h"
#include "tools/ui/ToolsPage.h"
#include "tools/ui/ToolsWindowLoan.h"

#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// The tools window lent to a picker: a plain dialog stands for the job editor's picker.
class ToolsPickTest : public ToolsWindowTest
{
protected:
    void SetUp() override
    {
        ToolsWindowTest::SetUp();
        showToolsTab();
        picker = std::make_unique<QDialog>(&main());
        new QVBoxLayout(picker.get());
    }
    void TearDown() override
    {
        // The dialog, a child of main(), is deleted here before the base teardown runs.
        picker.reset();
        ToolsWindowTest::TearDown();
    }

    QWidget* toolsPage() const { return main().findChild<ToolsPage*>(QStringLiteral("tabTools")); }
    QStringList everything()
    {
        return sql(QStringLiteral("select TOOL, TYP, NAME, SHORT from TOOL order by TOOL"))
               + sql(QStringLiteral("select TOOL, PROGRAM, WKZGNR from GWK order by PROGRAM"));
    }
    void doubleClick(QAbstractItemView* view, const QModelIndex& index)
    {
        const QPoint at = view->visualRect(index).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    std::unique_ptr<QDialog> picker;
};

TEST_F(ToolsPickTest, ALoanSwitchesToPickModeAndAlwaysGivesTheWindowBack)
{
    ASSERT_TRUE(tools->FocusTool(2));
    const QStringList before = everything();
    {
        // The arguments are the picker, the pick mode (1) and the operation type filter (2), as
        // the checks below read them back.
        ToolsWindowLoan loan(*tools, picker.get(), 1, 2);
        EXPECT_EQ(tools->parentWidget(), picker.get());
        EXPECT_FALSE(tools->paramsPanelVisible());
        EXPECT_EQ(tools->pickMode(), 1);
        EXPECT_EQ(tools->operationTypeFilter(), 2);
        EXPECT_FALSE(tools->partList()->isEnabled());
        EXPECT_FALSE(typeRow(1)->model()->flags(typeRow(1)->model()->index(0, 3)) & Qt::ItemIsEditable);
        EXPECT_FALSE(tools->programPanel()->navigator()->deleteButton()->isEnabled());
        EXPECT_EQ(tools->focusedTool(), 2); // the tool the editor focused
        // cancelled: nothing taken
    }
    // Destroying the loan at the end of the scope returns the window to the tools page and undoes
    // every change made for picking.
    EXPECT_EQ(tools->parentWidget(), toolsPage());
    EXPECT_EQ(tools->pickMode(), 0);
    EXPECT_EQ(tools->operationTypeFilter(), 0);
    EXPECT_TRUE(tools->partList()->isEnabled());
    EXPECT_TRUE(typeRow(1)->model()->flags(typeRow(1)->model()->index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(tools->programPanel()->navigator()->deleteButton()->isEnabled());
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(ToolsPickTest, AGwkPickTakesTheToolAndTheFocusedProgram)
{
    ASSERT_TRUE(tools->FocusTool(1));
    ToolsWindowLoan loan(*tools, picker.get(), 1, 1);
    GwkProgramPanel* programs = tools->programPanel();
    // Row 1 of the program list is the program numbered 2 here, which Accept reports along with
    // its name.
    programs->view()->setCurrentIndex(programs->model()->index(1, 2));
    tTightOperation record;
    EXPECT_TRUE(loan.Accept(record));
    EXPECT_EQ(record.tool, 1);
    EXPECT_EQ(record.program, 2);
    EXPECT_EQ(record.name, QStringLiteral("M8 Endanzug 25 Nm"));

    // a tool of another kind gives just its number
    ASSERT_TRUE(tools->FocusTool(4));
    tTightOperation ergo;
    EXPECT_TRUE(loan.Accept(ergo));
    EXPECT_EQ(ergo.tool, 4);
    EXPECT_EQ(ergo.program, 0);
    EXPECT_TRUE(ergo.name.isEmpty());
}

TEST_F(ToolsPickTest, AGwkToolWithoutProgramsGivesNothing)
{
    focusType(1);
    tools->NewTool(); // a new GWK tool without programs
    typeRow(1)->view()->commitPendingEdit();
    // The new tool gets number 8; with no programs to focus, Accept fails and leaves program at 0.
    ASSERT_EQ(tools->focusedTool(), 8);
    ToolsWindowLoan loan(*tools, picker.get(), 1, 1);
    tTightOperation record;
    EXPECT_FALSE(loan.Accept(record));
    EXPECT_EQ(record.program, 0);
}

TEST_F(ToolsPickTest, AnOperationPickTakesTheFocusedOverviewRow)
{
    ASSERT_TRUE(tools->FocusTool(6));
    // Pick mode 2 picks operations; filter 1 limits the overview to operations of type 1, and the
    // loop checks that every shown row also belongs to tool 6.
    ToolsWindowLoan loan(*tools, picker.get(), 2, 1);
    OperationsOverviewPanel* overview = tools->overviewPanel();
    const QList<int> shown = overview->model()->shownDataRows();
    ASSERT_FALSE(shown.isEmpty());
    using M = OperationsOverviewModel;
    for (int row : shown) {
        EXPECT_EQ(overview->model()->value(row, M::Tool).toInt(), 6);
        EXPECT_EQ(overview->model()->value(row, M::Type).toInt(), 1);
    }
    QSignalSpy accepted(tools, &TToolsForm::pickAccepted);
    const QModelIndex first = overview->model()->indexOfDataRow(shown.first()).siblingAtColumn(M::Operation);
    // The picker is shown so that the lent window is visible and the double click reaches the
    // view.
    picker->show();
    doubleClick(overview->view(), first);
    EXPECT_EQ(accepted.count(), 1);
    tTightOperation record;
    ASSERT_TRUE(loan.Accept(record));
    EXPECT_EQ(record.name, overview->model()->value(shown.first(), M::Operation).toString());
    EXPECT_EQ(record.tool, 6);
    EXPECT_FLOAT_EQ(record.T, float(overview->model()->value(shown.first(), M::Torque).toDouble()));
    EXPECT_FLOAT_EQ(record.A_MAX, float(overview->model()->value(shown.first(), M::AMax).toDouble()));
    EXPECT_EQ(record.check, 1);

    // in pick mode 2 a double click on a tool does not accept
    doubleClick(typeRow(3)->view(), typeRow(3)->model()->index(0, 0));
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(ToolsPickTest, InToolPickModeADoubleClickOnAToolAccepts)
{
    ToolsWindowLoan loan(*tools, picker.get(), 1, 1);
    picker->show();
    QSignalSpy accepted(tools, &TToolsForm::pickAccepted);
    // Row 1 of type 2 is tool 4; the double click both focuses it and accepts.
    doubleClick(typeRow(2)->view(), typeRow(2)->model()->index(1, 3));
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(tools->focusedTool(), 4);
    // the program list does not accept
    ASSERT_TRUE(tools->FocusTool(1));
    // In tool pick mode a double click on the program list emits nothing, so the count stays 1.
    doubleClick(tools->programPanel()->view(), tools->programPanel()->model()->index(0, 2));
    EXPECT_EQ(accepted.count(), 1);
}
