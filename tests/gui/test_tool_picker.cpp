// The job editor's tool rows and the tool program picker in the real editor on the demo
// station: what the rows show, their editors, and picking a tool or a predefined operation
// through the picker that borrows the Tools tab's window.
#include "TestDatabase.h"
#include "ToolsWindowFixture.h"

#include "base/Translation.h"
#include "base/ui/AppCursors.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/JobUndoHistory.h"
#include "firebird/RowSetModel.h"
#include "tools/ui/GwkProgramPanel.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ToolRowTexts.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TEditForm.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "jobeditor/ui/ToolRowDelegate.h"
#include "jobeditor/ui/ToolRowsView.h"
#include "tools/OperationsOverviewModel.h"
#include "tools/ui/GwkProgramPanel.h"
#include "tools/ui/ToolTypeList.h"
#include "tools/ui/ToolsGrid.h"
#include "tools/ui/ToolsPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

// Demo jobs: 1003 "halter_links" (operation "M8 Endanzug": ERGOSPIN tool 3 program 12,
// rework with the manual tool 7), 1006 "getriebegehaeuse" ("M8 Vorzug": GWK tool 1
// program 1 on socket 1; "M8 Endanzug": tool 1 programs 2 and 4; "M8 Nachzug": manual tool
// 6 on socket 2), 1001 "radnabe_va" (GWK tool 2).
class ToolPickerTest : public ToolsWindowTest
{
protected:
    QString globalOptions() const override { return QStringLiteral("SOCKETS_IN_USE=1\nMULTIPLE_STATIONS=1\n"); }

    void TearDown() override
    {
        if (editor().isVisible())
            editor().done(2);
        ToolsWindowTest::TearDown();
    }

    TEditForm& editor() const { return m_app->editForm(); }
    TToolPrgForm& picker() const { return m_app->toolPrgForm(); }
    OperationList& operations() const { return editor().model().operations(); }
    OperationsGrid& grid() const { return *editor().operationsGrid(); }

    void openJob(int part)
    {
        ASSERT_TRUE(editor().PrepareJob(part, QStringLiteral("job %1").arg(part)));
        editor().show();
        QApplication::processEvents();
        prompt.clear();
    }
    int rowNamed(const QString& name) const { return operationRowNamed(operations(), name); }
    // Ctrl+`k` in the operations grid, as a person presses it in the job editor. (Offscreen,
    // the closed picker keeps the window system's focus; for a person the editor is active again.)
    void ctrlKeyInGrid(Qt::Key k)
    {
        if (QApplication::activeWindow() != &editor()) {
            editor().windowHandle()->requestActivate();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &editor(); }, 2000));
        }
        grid().setFocus();
        QTest::keyClick(&grid(), k, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The first tool row of operation `row`: tool, program and socket as stored in the grid,
    // with `shown` also what its tool cell shows.
    QString toolRowText(int row, bool shown = false)
    {
        QStringList cells;
        for (OperationRow::ToolColumn column : {OperationRow::ToolTool, OperationRow::ToolProgram, OperationRow::ToolSocket})
            cells << cell(row, 0, column).toString();
        const QString text = cells.join(QLatin1Char('|'));
        return shown ? text + QStringLiteral(" shown ") + shownText(row, 0, OperationRow::ToolTool) : text;
    }
    // The file names the tools window's program grid lists.
    QStringList listedProgramNames() const
    {
        QStringList names;
        RowSetModel* model = tools->programPanel()->model();
        const int column = model->columnOf(QStringLiteral("DATEINAME"));
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, column).data().toString();
        return names;
    }
    // In the picker: tool 1's first program gets a new name and is focused.
    void renameFirstProgramOfTool1(const QString& name)
    {
        ASSERT_TRUE(tools->FocusTool(1));
        GwkProgramPanel* programs = tools->programPanel();
        const QModelIndex cell = programs->model()->index(0, programs->model()->columnOf(QStringLiteral("DATEINAME")));
        programs->view()->setCurrentIndex(cell);
        ASSERT_TRUE(programs->model()->setData(cell, name));
        programs->postPendingEdits();
    }
    ToolRowsView& toolRows(int row)
    {
        operations().setExpanded(row, true);
        QApplication::processEvents();
        auto* view = qobject_cast<ToolRowsView*>(grid().toolView(row));
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // The text a tool row's cell shows, and the colour it is drawn in.
    QStyleOptionViewItem shown(int row, int toolRow, int column)
    {
        ToolRowsView& view = toolRows(row);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        auto* delegate = qobject_cast<ToolRowDelegate*>(view.itemDelegate());
        delegate->initStyleOption(&option, view.model()->index(toolRow, column));
        return option;
    }
    QString shownText(int row, int toolRow, int column) { return shown(row, toolRow, column).text; }
    QVariant cell(int row, int toolRow, OperationRow::ToolColumn column) const
    {
        return operations().row(row).toolCell(toolRow, column);
    }

    // Runs `inPicker` once the picker is shown (modally) by `start`, then presses `button`.
    void withPicker(const std::function<void()>& start, const std::function<void()>& inPicker, const char* button)
    {
        auto ran = std::make_shared<bool>(false);
        whenShown(&picker(), [this, ran, inPicker, name = QString::fromLatin1(button)] {
            *ran = true;
            if (inPicker)
                inPicker();
            picker().findChild<QPushButton*>(name)->click();
        });
        start();
        EXPECT_TRUE(*ran) << "the picker was not shown";
        EXPECT_FALSE(picker().isVisible());
    }
    void clickToolButton(int row, int toolRow)
    {
        ToolRowsView& view = toolRows(row);
        const QRect button = view.visualRect(view.model()->index(toolRow, OperationRow::ToolButton));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button.center());
    }
    void clickOperationButton(int row)
    {
        const QRect button = grid().visualRect(operations().index(row, OperationList::ButtonColumn));
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, button.center());
    }
    // Types `text` into the editor of a tool row's cell and ends the edit; answers whether an
    // editor opened.
    bool enter(int row, int toolRow, int column, const QString& text)
    {
        ToolRowsView& view = toolRows(row);
        const QModelIndex index = view.model()->index(toolRow, column);
        view.setCurrentIndex(index);
        view.edit(index);
        auto* line = qobject_cast<QLineEdit*>(qobject_cast<ToolRowDelegate*>(view.itemDelegate())->openEditor());
        if (!line)
            return false;
        if (!line->isReadOnly())
            line->setText(text);
        view.endEdit();
        // a refusal is shown once the editor has closed
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return true;
    }
    // The overview row of the picker whose operation has that name, focused.
    void focusOverviewRow(const QString& name)
    {
        OperationsOverviewPanel* overview = tools->overviewPanel();
        for (int dataRow : overview->model()->shownDataRows()) {
            if (overview->model()->value(dataRow, OperationsOverviewModel::Operation).toString() == name) {
                overview->view()->setCurrentIndex(
                    overview->model()->indexOfDataRow(dataRow).siblingAtColumn(OperationsOverviewModel::Operation));
                return;
            }
        }
        ADD_FAILURE() << "the overview shows no " << name.toStdString();
    }
};

// The picker opens wide enough for its lists, can be made larger (the lists grow) or smaller
// down to its least size, keeps its buttons at the bottom, and opens next time at the size
// the planner gave it.
TEST_F(ToolPickerTest, ThePickerIsResizableItsListsGrowWithItAndItKeepsThePlannersSize)
{
    EXPECT_FALSE(picker().windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(picker().cancelButton()->text(), QStringLiteral("cancel"));
    EXPECT_EQ(picker().acceptButton()->text(), QStringLiteral("accept"));
    EXPECT_TRUE(AppCursors::has(TToolPrgForm::rausCursorSlot));
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Endanzug"));
    ASSERT_GE(row, 0);
    const QSize opening = picker().openingSize();
    EXPECT_GE(opening.width(), 930);
    EXPECT_GE(opening.height(), 454);
    QSize chosen;
    withPicker([&] { clickToolButton(row, 0); },
               [&] {
                   // this screen may be smaller than the picker wants: at the size it asks for
                   picker().resize(opening);
                   QApplication::processEvents();
                   EXPECT_LT(picker().minimumWidth(), opening.width());
                   EXPECT_LT(picker().minimumHeight(), opening.height());
                   EXPECT_GT(picker().maximumWidth(), 2000);
                   QWidget* list = tools->toolTypes();
                   QWidget* programs = tools->programPanel()->view();
                   ASSERT_TRUE(picker().isAncestorOf(list));
                   EXPECT_FALSE(tools->programPanel()->view()->horizontalScrollBar()->isVisible())
                       << "the program grid scrolls sideways at the opening size";
                   const QSize listBefore = list->size();
                   const QSize programsBefore = programs->size();
                   chosen = opening + QSize(200, 150);
                   picker().resize(chosen);
                   QApplication::processEvents();
                   EXPECT_GT(list->height(), listBefore.height() + 100);
                   EXPECT_GT(list->width() + programs->width(), listBefore.width() + programsBefore.width() + 150);
                   EXPECT_GT(programs->height(), programsBefore.height() + 100);
                   EXPECT_GE(picker().cancelButton()->mapTo(&picker(), QPoint(0, 0)).y(), chosen.height() - 36);
                   EXPECT_LT(picker().cancelButton()->geometry().right(), picker().acceptButton()->geometry().left());
                   picker().resize(1, 1);
                   QApplication::processEvents();
                   EXPECT_EQ(picker().size(), picker().minimumSize());
                   EXPECT_GE(picker().width(), 500);
                   picker().resize(chosen);
               },
               "btnCancel");
    EXPECT_EQ(picker().openingSize(), chosen);
    withPicker([&] { clickToolButton(row, 0); }, [] {}, "btnCancel");
    EXPECT_EQ(picker().openingSize(), chosen) << "opened without a change, it keeps the planner's size";
}

TEST_F(ToolPickerTest, ThePickerOpensBelowTheCellUnlessOnlyAboveHasRoomAndAlwaysInsideTheScreen)
{
    struct Case
    {
        QRect cell;
        QRect screen;
        QRect expected;
    };
    const QRect fullHd(0, 0, 1920, 1080);
    const QSize picker(930, 454);
    const Case cases[] = {
        {QRect(100, 200, 80, 20), fullHd, QRect(QPoint(100, 220), picker)},   // room below
        {QRect(100, 900, 80, 20), fullHd, QRect(QPoint(100, 446), picker)},   // near the bottom: above (920 - 20 - 454)
        {QRect(40, 606, 80, 20), fullHd, QRect(QPoint(40, 626), picker)},     // 626 + 454 = 1080 just fits
        {QRect(40, 607, 80, 20), fullHd, QRect(QPoint(40, 153), picker)},
        // No room either way: as low as the screen lets it.
        {QRect(100, 300, 80, 20), QRect(0, 0, 1920, 600), QRect(QPoint(100, 146), picker)},
        // A cell on the right of a 1280-pixel screen: the picker ends at the screen's edge.
        {QRect(700, 200, 80, 20), QRect(0, 0, 1280, 1024), QRect(QPoint(350, 220), picker)},
        {QRect(1270, 200, 80, 20), QRect(0, 0, 1280, 1024), QRect(QPoint(350, 220), picker)},
        {QRect(-30, 200, 80, 20), QRect(0, 0, 1280, 1024), QRect(QPoint(0, 220), picker)},
        // The second of two screens side by side.
        {QRect(3000, 100, 80, 20), QRect(1920, 0, 1280, 1024), QRect(QPoint(2270, 120), picker)},
        {QRect(1900, 100, 80, 20), QRect(1920, 0, 1280, 1024), QRect(QPoint(1920, 120), picker)},
        // A screen smaller than the picker: the picker takes the whole screen.
        {QRect(500, 400, 80, 20), QRect(0, 0, 800, 400), QRect(0, 0, 800, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TToolPrgForm::PickerGeometry(c.cell, c.screen), c.expected) << c.cell.x() << "," << c.cell.y() << " on "
                                                                            << c.screen.width() << "x" << c.screen.height();
    // a picker the planner made larger goes above the cell by its own height
    EXPECT_EQ(TToolPrgForm::PickerGeometry(QRect(100, 900, 80, 20), fullHd, QSize(1200, 700)), QRect(100, 200, 1200, 700));
    EXPECT_EQ(TToolPrgForm::PickerGeometry(QRect(100, 500, 80, 20), fullHd, QSize(1200, 700)), QRect(100, 380, 1200, 700));
}

// Opened from a tool row of the real editor, the picker lies on the screen with both its
// buttons, wherever the editor stands.
TEST_F(ToolPickerTest, ThePickerOpenedFromAToolRowLiesOnTheScreen)
{
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Endanzug"));
    ASSERT_GE(row, 0);
    const QRect screen = editor().screen()->availableGeometry();
    for (const QPoint& place : {QPoint(0, 0), QPoint(screen.width() - 300, screen.height() - 200)}) {
        editor().move(place);
        QApplication::processEvents();
        QRect shown;
        QRect accept;
        QRect cancel;
        withPicker([&] { clickToolButton(row, 0); },
                   [&] {
                       shown = picker().frameGeometry();
                       accept = QRect(picker().acceptButton()->mapToGlobal(QPoint(0, 0)), picker().acceptButton()->size());
                       cancel = QRect(picker().cancelButton()->mapToGlobal(QPoint(0, 0)), picker().cancelButton()->size());
                   },
                   "btnCancel");
        EXPECT_TRUE(screen.contains(shown)) << "picker at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                            << shown.height() << " on " << screen.width() << "x" << screen.height();
        EXPECT_TRUE(screen.contains(accept)) << "\"accept\" off the screen";
        EXPECT_TRUE(screen.contains(cancel));
    }
}

TEST_F(ToolPickerTest, ToolRowsShowNamesProgramsSocketsAndStations)
{
    openJob(1006);
    const int endanzug = rowNamed(QStringLiteral("M8 Endanzug"));
    EXPECT_EQ(shownText(endanzug, 0, OperationRow::ToolTool), QStringLiteral("GWK-1 Band 3"));
    EXPECT_EQ(shownText(endanzug, 0, OperationRow::ToolType), QStringLiteral("process"));
    EXPECT_EQ(shownText(endanzug, 0, OperationRow::ToolProgram), QStringLiteral("2 | M8 Endanzug 25 Nm | Drehmoment/Winkel"));
    EXPECT_EQ(shownText(endanzug, 1, OperationRow::ToolType), QStringLiteral("rework"));
    EXPECT_EQ(shownText(endanzug, 1, OperationRow::ToolProgram), QStringLiteral("9 | L\u00f6sen 60 Nm | Linkslauf"));
    EXPECT_EQ(shownText(endanzug, 0, OperationRow::ToolSocket), QStringLiteral("1"));
    EXPECT_NE(shown(endanzug, 0, OperationRow::ToolSocket).palette.color(QPalette::Text), QColor(Qt::gray));
    EXPECT_EQ(shownText(endanzug, 0, OperationRow::ToolStation), QStringLiteral("0 (station not defined)"));
    EXPECT_EQ(shown(endanzug, 0, OperationRow::ToolStation).palette.color(QPalette::Text), QColor(Qt::gray));
    for (int column : {int(OperationRow::ToolTool), int(OperationRow::ToolType), int(OperationRow::ToolSocket)})
        EXPECT_EQ(shown(endanzug, 1, column).palette.color(QPalette::Text), QColor(Qt::red)) << column;
    EXPECT_NE(shown(endanzug, 0, OperationRow::ToolTool).palette.color(QPalette::Text), QColor(Qt::red));
    EXPECT_FALSE(toolRows(endanzug).isColumnHidden(OperationRow::ToolSocket));
    EXPECT_FALSE(toolRows(endanzug).isColumnHidden(OperationRow::ToolStation));

    const int nachzug = rowNamed(QStringLiteral("M8 Nachzug"));
    EXPECT_EQ(shownText(nachzug, 0, OperationRow::ToolTool), QStringLiteral("Drehmomentschl."));
    EXPECT_TRUE(shownText(nachzug, 0, OperationRow::ToolProgram).isEmpty()) << "a manual tool has no program text";
    operations().row(nachzug).setToolCell(0, OperationRow::ToolSocket, QVariant());
    EXPECT_EQ(shownText(nachzug, 0, OperationRow::ToolSocket), QStringLiteral("0 (don't use socket)"));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ToolPickerTest, AGwkProgramOfAToolTheToolsWindowDoesNotShowIsStillNamed)
{
    ASSERT_TRUE(tools->FocusTool(1)); // the program list holds tool 1's programs
    openJob(1001);
    const int row = rowNamed(QStringLiteral("M14 Endanzug"));
    EXPECT_EQ(shownText(row, 0, OperationRow::ToolTool), QStringLiteral("GWK-2 Band 3"));
    EXPECT_EQ(shownText(row, 0, OperationRow::ToolProgram), QStringLiteral("3 | M14 Endanzug 130 Nm | Drehmoment/Winkel"));
}

TEST_F(ToolPickerTest, ToolRowsWhoseTextsCannotBeReadShowTheErrorAndTheEditorGoesOn)
{
    ASSERT_TRUE(tools->FocusTool(1)); // tool 2's programs are read from the table
    // GWK rows whose program number the engine cannot produce: it is computed from the
    // program name, which is no number; a row of program 0 for the tool itself.
    db().qryGWK().close();
    exec(QStringLiteral("alter table GWK drop WKZGNR"));
    exec(QStringLiteral("alter table GWK add WKZGNR computed by (cast(cast(DATEINAME as integer) as varchar(32)))"));
    db().taGraficInterface().commitRetaining();
    exec(QStringLiteral("insert into GWK (TOOL, PROGRAM, DATEINAME) values (2, 0, 'x')"));
    openJob(1001);
    const int row = rowNamed(QStringLiteral("M14 Endanzug"));
    const QVariant program = cell(row, 0, OperationRow::ToolProgram);
    EXPECT_EQ(shownText(row, 0, OperationRow::ToolTool), QStringLiteral("Error ToolOp 1"));
    EXPECT_EQ(shownText(row, 0, OperationRow::ToolProgram), QStringLiteral("Error ToolOp 1"));
    EXPECT_FALSE(toolRows(row).viewport()->grab().isNull());

    // the program editor cannot learn the tool's kind: no editor, the program stays
    prompt.clear();
    EXPECT_FALSE(enter(row, 0, OperationRow::ToolProgram, QStringLiteral("1")));
    ASSERT_EQ(prompt.texts().size(), 1);
    EXPECT_TRUE(prompt.texts().first().startsWith(QStringLiteral("Error ToolOp 1\n"))) << prompt.texts().first().toStdString();
    EXPECT_EQ(cell(row, 0, OperationRow::ToolProgram), program);
    EXPECT_TRUE(editor().isVisible());
}

TEST_F(ToolPickerTest, CancellingThePickerChangesNothingAndGivesTheToolsWindowBack)
{
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Endanzug"));
    withPicker([&] { clickToolButton(row, 0); },
               [&] {
                   EXPECT_EQ(tools->window(), &picker());
                   EXPECT_EQ(tools->pickMode(), 1);
                   EXPECT_EQ(tools->operationTypeFilter(), 1) << "the process row";
                   EXPECT_EQ(tools->focusedTool(), 1) << "the row's tool is focused";
                   ASSERT_TRUE(tools->FocusTool(3));
               },
               "btnCancel");
    EXPECT_EQ(cell(row, 0, OperationRow::ToolTool), QVariant(1));
    EXPECT_EQ(cell(row, 0, OperationRow::ToolProgram), QVariant(2));
    EXPECT_TRUE(qobject_cast<ToolsPage*>(tools->parentWidget()));
    EXPECT_EQ(tools->pickMode(), 0);

    // Esc cancels too; the rework row asks for rework operations.
    withPicker([&] { clickToolButton(row, 1); },
               [&] {
                   EXPECT_EQ(tools->operationTypeFilter(), 2);
                   ASSERT_TRUE(tools->FocusTool(3));
                   QTest::keyClick(&picker(), Qt::Key_Escape);
                   EXPECT_FALSE(picker().isVisible());
               },
               "btnCancel");
    EXPECT_EQ(cell(row, 1, OperationRow::ToolTool), QVariant(1));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ToolPickerTest, AGwkPickSetsToolAndProgramOtherToolsKeepTheProgram)
{
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Endanzug"));
    withPicker([&] { clickToolButton(row, 0); },
               [&] {
                   ASSERT_TRUE(tools->FocusTool(2));
                   GwkProgramPanel* programs = tools->programPanel();
                   programs->view()->setCurrentIndex(programs->model()->index(1, 2)); // program 6
               },
               "btnAccept");
    EXPECT_EQ(cell(row, 0, OperationRow::ToolTool), QVariant(2));
    EXPECT_EQ(cell(row, 0, OperationRow::ToolProgram), QVariant(6));
    EXPECT_EQ(shownText(row, 0, OperationRow::ToolProgram), QStringLiteral("2 | M12 Endanzug 80 Nm | Drehmoment/Winkel"));

    withPicker([&] { clickToolButton(row, 0); }, [&] { ASSERT_TRUE(tools->FocusTool(3)); }, "btnAccept");
    EXPECT_EQ(cell(row, 0, OperationRow::ToolTool), QVariant(3));
    EXPECT_EQ(cell(row, 0, OperationRow::ToolProgram), QVariant(6)) << "an ERGOSPIN pick leaves the program";
    EXPECT_EQ(shownText(row, 0, OperationRow::ToolTool), QStringLiteral("EC-Spin 1"));

    // Saved as picked, and read so again.
    editor().saveClick();
    ASSERT_FALSE(editor().isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sql(QStringLiteral("select TOOL, PROGRAM from AKTION_02 where VAR2 = 12 order by SEQ")),
              (QStringList{QStringLiteral("3|6"), QStringLiteral("1|4")}));
    openJob(1006);
    EXPECT_EQ(cell(rowNamed(QStringLiteral("M8 Endanzug")), 0, OperationRow::ToolTool), QVariant(3));
}

TEST_F(ToolPickerTest, APickedOperationTakesItsValuesAndANameClashGetsTheNextSuffix)
{
    // The overview offers the operations stored for other jobs: loading a job takes its own
    // tool rows out of the table until it is saved.
    openJob(1005); // lagerbock: "M12 Vorzug", "M12 Endanzug", "M12 Nachzug"
    const int vorzug = rowNamed(QStringLiteral("M12 Vorzug"));
    const int endanzug = rowNamed(QStringLiteral("M12 Endanzug"));
    const int first = OperationList::pickCounter() + 1;
    const auto pickNachzug = [&](int row) {
        withPicker([&] { clickOperationButton(row); },
                   [&] {
                       EXPECT_EQ(tools->pickMode(), 2);
                       ASSERT_TRUE(tools->FocusTool(6));
                       focusOverviewRow(QStringLiteral("M12 Nachzug")); // flansch_dn80's
                   },
                   "btnAccept");
    };
    pickNachzug(vorzug);
    const QString once = QStringLiteral("M12 Nachzug_%1").arg(first);
    const OperationRow& picked = operations().row(vorzug);
    EXPECT_EQ(picked.name, once);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("miltiple definition: M12 Nachzug")});
    EXPECT_EQ(cell(vorzug, 0, OperationRow::ToolTool), QVariant(6));
    EXPECT_EQ(cell(vorzug, 0, OperationRow::ToolProgram), QVariant(0));
    EXPECT_EQ(picked.t, 80.0);
    EXPECT_EQ(picked.tMin, 78.0);
    EXPECT_EQ(picked.tMax, 88.0);
    EXPECT_EQ(picked.check, 1);
    EXPECT_TRUE(operations().operationNames().contains(once));
    EXPECT_FALSE(operations().operationNames().contains(QStringLiteral("M12 Vorzug")));

    prompt.clear();
    pickNachzug(endanzug);
    EXPECT_EQ(operations().row(endanzug).name, QStringLiteral("M12 Nachzug_%1").arg(first + 1));
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("miltiple definition: M12 Nachzug")});

    // A cancelled operation pick changes nothing.
    prompt.clear();
    withPicker([&] { clickOperationButton(vorzug); }, [&] { focusOverviewRow(QStringLiteral("M12 Nachzug")); }, "btnCancel");
    EXPECT_EQ(operations().row(vorzug).name, once);
    EXPECT_TRUE(prompt.texts().isEmpty());

    // The picked operation is saved with its name and values.
    editor().saveClick();
    ASSERT_FALSE(editor().isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from AKTION_01 where NAME = ?"), {once}), QStringList{QStringLiteral("1")});
}

TEST_F(ToolPickerTest, SocketAndStationEntriesAreWholeNumbersUpTo32)
{
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Vorzug"));
    struct Case
    {
        int column;
        const char* text;
        QVariant stored; // invalid: refused
    };
    const Case cases[] = {
        {OperationRow::ToolSocket, "0", 0},    {OperationRow::ToolSocket, "32", 32},
        {OperationRow::ToolSocket, "7", 7},    {OperationRow::ToolSocket, "33", {}},
        {OperationRow::ToolSocket, "-1", {}},  {OperationRow::ToolSocket, "abc", {}},
        {OperationRow::ToolStation, "12", 12}, {OperationRow::ToolStation, "40", {}},
    };
    for (const Case& c : cases) {
        const auto column = OperationRow::ToolColumn(c.column);
        operations().row(row).setToolCell(0, column, 5);
        prompt.clear();
        ASSERT_TRUE(enter(row, 0, c.column, QString::fromLatin1(c.text))) << c.text;
        if (c.stored.isValid()) {
            EXPECT_EQ(cell(row, 0, column), c.stored) << c.text;
            EXPECT_TRUE(prompt.texts().isEmpty()) << c.text;
        } else {
            EXPECT_EQ(cell(row, 0, column), QVariant(5)) << c.text;
            EXPECT_EQ(prompt.texts(), QStringList{c.column == OperationRow::ToolSocket
                                                      ? QStringLiteral("invalid socket number(0..32)")
                                                      : QStringLiteral("invalid station number(0..32)")})
                << c.text;
        }
    }
}

TEST_F(ToolPickerTest, TheProgramEditorFollowsTheToolKind)
{
    openJob(1003);
    const int row = rowNamed(QStringLiteral("M8 Endanzug")); // ERGOSPIN tool 3, rework with manual tool 7
    for (const auto& [text, stored] : {std::pair{"255", QVariant(255)}, std::pair{"0", QVariant(0)}, std::pair{"256", QVariant(0)},
                                       std::pair{"x", QVariant(0)}}) {
        prompt.clear();
        ASSERT_TRUE(enter(row, 0, OperationRow::ToolProgram, QString::fromLatin1(text)));
        EXPECT_EQ(cell(row, 0, OperationRow::ToolProgram), stored) << text;
        const bool refused = QByteArray(text) == "256" || QByteArray(text) == "x";
        EXPECT_EQ(prompt.texts(), refused ? QStringList{QStringLiteral("invalid program number!")} : QStringList()) << text;
    }
    EXPECT_EQ(tools->focusedTool(), 3) << "the tools window shows the tool";
    EXPECT_EQ(tools->pickMode(), 0);

    // A manual tool: nothing to enter, the program is emptied.
    operations().row(row).setToolCell(1, OperationRow::ToolProgram, 4);
    ASSERT_TRUE(enter(row, 1, OperationRow::ToolProgram, QString()));
    EXPECT_TRUE(cell(row, 1, OperationRow::ToolProgram).isNull());

    // No tool: refused without an editor.
    operations().row(row).setToolCell(1, OperationRow::ToolTool, QVariant());
    prompt.clear();
    EXPECT_FALSE(enter(row, 1, OperationRow::ToolProgram, QStringLiteral("3")));
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("tool not defined!")});
}

TEST_F(ToolPickerTest, AGwkProgramIsChosenFromTheToolsProgramList)
{
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Vorzug")); // GWK tool 1, program 1
    ToolRowsView& view = toolRows(row);
    const QModelIndex program = view.model()->index(0, OperationRow::ToolProgram);
    view.setCurrentIndex(program);
    view.edit(program);
    auto* list = qobject_cast<QComboBox*>(qobject_cast<ToolRowDelegate*>(view.itemDelegate())->openEditor());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentIndex(), 0) << "the row's program";
    EXPECT_EQ(list->itemText(3), QStringLiteral("9"));
    EXPECT_EQ(list->model()->index(3, 1).data().toString(), QStringLiteral("L\u00f6sen 60 Nm"));
    EXPECT_EQ(list->model()->index(3, 2).data().toString(), QStringLiteral("Linkslauf"));
    list->setCurrentIndex(3); // as a click on the entry does
    emit list->activated(3);
    QApplication::processEvents();
    EXPECT_EQ(cell(row, 0, OperationRow::ToolProgram), QVariant(4));
    EXPECT_FALSE(view.isEditing()) << "choosing ends the edit";
}

// Sequences a planner runs: pick, then cancel the job; edit a program in the job editor,
// then work in the Tools tab; open another station and edit a job there.
TEST_F(ToolPickerTest, APickInACancelledJobLeavesTheStoredToolRowsAndTheToolsTabWorks)
{
    const QStringList stored = sql(QStringLiteral("select VAR2, SEQ, TOOL, PROGRAM, BIT from AKTION_02 order by VAR2, SEQ"));
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Vorzug"));
    withPicker([&] { clickToolButton(row, 0); }, [&] { ASSERT_TRUE(tools->FocusTool(4)); }, "btnAccept");
    ASSERT_EQ(cell(row, 0, OperationRow::ToolTool), QVariant(4));
    // The GWK program editor puts the Tools tab's window into pick mode.
    const int endanzug = rowNamed(QStringLiteral("M8 Endanzug"));
    ToolRowsView& view = toolRows(endanzug);
    view.edit(view.model()->index(0, OperationRow::ToolProgram));
    view.endEdit();
    prompt.answerYes(); // the pick changed the job: "Discard the changes to this job?"
    editor().cancelClick();
    ASSERT_FALSE(editor().isVisible());
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Discard the changes to this job?")});
    prompt.clear();
    EXPECT_EQ(sql(QStringLiteral("select VAR2, SEQ, TOOL, PROGRAM, BIT from AKTION_02 order by VAR2, SEQ")), stored);

    // Entering the Tools tab makes its window editable again.
    EXPECT_FALSE(typeRow(1)->model()->flags(typeRow(1)->model()->index(0, 3)) & Qt::ItemIsEditable);
    showToolsTab();
    EXPECT_TRUE(typeRow(1)->model()->flags(typeRow(1)->model()->index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(qobject_cast<ToolsPage*>(tools->parentWidget()));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ToolPickerTest, AfterOpeningAnotherStationTheToolRowsNameItsTools)
{
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Vorzug"));
    EXPECT_EQ(shownText(row, 0, OperationRow::ToolTool), QStringLiteral("GWK-1 Band 3"));
    editor().cancelClick();

    // The same station under another name, its tool 1 renamed behind the editor's back.
    const QString other = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("line2.fdb"));
    TestDatabase::execute(other, {QStringLiteral("update TOOL set NAME = 'Band 7 links' where TOOL = 1")});
    openThroughMenu(other);
    ASSERT_TRUE(db().isConnected());
    openJob(1006);
    EXPECT_EQ(shownText(rowNamed(QStringLiteral("M8 Vorzug")), 0, OperationRow::ToolTool), QStringLiteral("Band 7 links"));
    withPicker([&] { clickToolButton(rowNamed(QStringLiteral("M8 Vorzug")), 0); },
               [&] { EXPECT_EQ(tools->focusedTool(), 1); }, "btnCancel");
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

// A tool picked for a tool row and a socket typed into one are each a step of the editor's
// undo: Ctrl+Z gives the row back as it was, Ctrl+Y as the change left it.
TEST_F(ToolPickerTest, APickedToolAndAnEditedToolRowAreUndoneAndRedone)
{
    openJob(1006);
    editor().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor()));
    const int row = rowNamed(QStringLiteral("M8 Endanzug"));
    const auto toolRow = [&] { return toolRowText(row, true); };
    const auto key = [this](Qt::Key k) { ctrlKeyInGrid(k); };
    const QString before = toolRow();
    withPicker([&] { clickToolButton(row, 0); }, [&] { ASSERT_TRUE(tools->FocusTool(3)); }, "btnAccept");
    const QString picked = toolRow();
    ASSERT_NE(picked, before);
    ToolRowsView& view = toolRows(row);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(view.model()->index(0, OperationRow::ToolSocket)).center());
    ASSERT_TRUE(enter(row, 0, OperationRow::ToolSocket, QStringLiteral("7")));
    const QString edited = toolRow();
    ASSERT_NE(edited, picked);

    key(Qt::Key_Z);
    EXPECT_EQ(toolRow(), picked);
    key(Qt::Key_Z);
    EXPECT_EQ(toolRow(), before);
    key(Qt::Key_Y);
    EXPECT_EQ(toolRow(), picked);
    key(Qt::Key_Y);
    EXPECT_EQ(toolRow(), edited);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

// The tools window lent to the picker is worked on within the pick: a pick with a program
// renamed on the way is one step (undo takes both back, redo gives both again, and the
// tools window shows what the database holds); the steps before it stay; a program renamed
// in a picker that was cancelled is a step of its own.
TEST_F(ToolPickerTest, APickWithAProgramRenamedOnTheWayIsOneStepUndoneAndRedoneWhole)
{
    openJob(1006);
    editor().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor()));
    const int row = rowNamed(QStringLiteral("M8 Endanzug"));
    const auto toolRow = [&] { return toolRowText(row); };
    const auto programNames = [&] { return sql(QStringLiteral("select TOOL, PROGRAM, DATEINAME from GWK order by TOOL, PROGRAM")); };
    const auto listedNames = [this] { return listedProgramNames(); };
    const auto key = [this](Qt::Key k) { ctrlKeyInGrid(k); };
    const auto renameFirstProgram = [this](const QString& name) { renameFirstProgramOfTool1(name); };
    const QString opened = toolRow();
    const QStringList namesOpened = programNames();

    // An earlier step of the job.
    ToolRowsView& view = toolRows(row);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(view.model()->index(0, OperationRow::ToolSocket)).center());
    ASSERT_TRUE(enter(row, 0, OperationRow::ToolSocket, QStringLiteral("7")));
    const QString socketSet = toolRow();
    ASSERT_NE(socketSet, opened);

    withPicker([&] { clickToolButton(row, 0); }, [&] { renameFirstProgram(QStringLiteral("neu.prg")); }, "btnAccept");
    const QString picked = toolRow();
    const QStringList namesPicked = programNames();
    ASSERT_NE(picked, socketSet);
    ASSERT_NE(namesPicked, namesOpened);
    EXPECT_EQ(editor().history().undoText(), _("tool rows of operation '%1'").arg(QStringLiteral("M8 Endanzug")));
    ASSERT_TRUE(listedNames().contains(QStringLiteral("neu.prg")));

    key(Qt::Key_Z);
    EXPECT_EQ(toolRow(), socketSet);
    EXPECT_EQ(programNames(), namesOpened);
    EXPECT_FALSE(listedNames().contains(QStringLiteral("neu.prg"))) << "the tools window shows what is undone";
    key(Qt::Key_Y);
    EXPECT_EQ(toolRow(), picked);
    EXPECT_EQ(programNames(), namesPicked);
    EXPECT_TRUE(listedNames().contains(QStringLiteral("neu.prg")));
    key(Qt::Key_Z);
    key(Qt::Key_Z);
    EXPECT_EQ(toolRow(), opened);
    EXPECT_EQ(programNames(), namesOpened);
    key(Qt::Key_Y);
    key(Qt::Key_Y);
    EXPECT_EQ(toolRow(), picked);
    EXPECT_EQ(programNames(), namesPicked);

    // Renamed again in a picker that is then cancelled: the job is as it was, the rename a step.
    withPicker([&] { clickToolButton(row, 0); }, [&] { renameFirstProgram(QStringLiteral("zwei.prg")); }, "btnCancel");
    const QStringList namesRenamed = programNames();
    ASSERT_NE(namesRenamed, namesPicked);
    EXPECT_EQ(toolRow(), picked);
    QApplication::processEvents();
    editor().history().capture(); // as the next key or click would
    EXPECT_EQ(editor().history().undoText(), _("change of the tools"));
    key(Qt::Key_Z);
    EXPECT_EQ(programNames(), namesPicked);
    EXPECT_EQ(toolRow(), picked);
    key(Qt::Key_Z);
    EXPECT_EQ(toolRow(), socketSet);
    key(Qt::Key_Y);
    key(Qt::Key_Y);
    EXPECT_EQ(programNames(), namesRenamed);
    EXPECT_EQ(toolRow(), picked);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

// A program renamed in the picker along with a pick, then the job cancelled: the rename goes
// with the job, and the tools window no longer shows the name that was never kept.
TEST_F(ToolPickerTest, ToolEditsOfACancelledJobAreGoneFromTheToolsWindowToo)
{
    const QStringList stored = sql(QStringLiteral("select TOOL, PROGRAM, DATEINAME from GWK order by TOOL, PROGRAM"));
    const auto listedNames = [this] { return listedProgramNames(); };
    openJob(1006);
    const int row = rowNamed(QStringLiteral("M8 Endanzug"));
    withPicker([&] { clickToolButton(row, 0); },
               [&] { renameFirstProgramOfTool1(QStringLiteral("verworfen.prg")); },
               "btnAccept");
    ASSERT_TRUE(listedNames().contains(QStringLiteral("verworfen.prg")));
    prompt.answerYes(); // "Discard the changes to this job?"
    editor().cancelClick();
    ASSERT_FALSE(editor().isVisible());
    ASSERT_EQ(sql(QStringLiteral("select TOOL, PROGRAM, DATEINAME from GWK order by TOOL, PROGRAM")), stored);

    showToolsTab();
    ASSERT_TRUE(tools->FocusTool(1));
    QApplication::processEvents();
    EXPECT_FALSE(listedNames().contains(QStringLiteral("verworfen.prg"))) << listedNames().join(QLatin1Char('|')).toStdString();
}
