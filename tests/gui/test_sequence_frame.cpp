// The sequence frame on a real window: how its columns look, how high it is, and dragging
// steps with the mouse (the drop, the cursors, the 500 ms rule).
#include "SequenceFrameFixture.h"

#include "base/ui/Palette.h"
#include "sequence/ui/NumberCellDelegate.h"
#include "sequence/ui/RowIndicator.h"
#include "sequence/ui/StepDrag.h"
#include "sequence/ui/TighteningFramePanel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

TEST_F(SequenceFrameTest, TheColumnShowsItsStepsAsLaidOut)
{
    // The host double gives operation 3 a name, and row 1 is set to it so the operation column has
    // text to show.
    host.operations = {{3, QStringLiteral("M8 30Nm")}};
    start("1Ap 2Af 3Ac 4Bf");
    left().setOperation(1, 3);
    StaffelView& grid = view();
    QHeaderView* columns = grid.horizontalHeader();
    QStringList captions;
    QList<int> widths;
    for (int c = 0; c < 4; ++c) {
        captions.append(grid.model()->headerData(c, Qt::Horizontal).toString());
        widths.append(columns->sectionSize(c));
    }
    // The four visible columns of 20, 20, 60 and 130 make 230 pixels; the stage and description
    // columns exist but are hidden.
    EXPECT_EQ(captions, (QStringList{"", "N", "Task seq.", "Operation"}));
    EXPECT_EQ(widths, (QList<int>{20, 20, 60, 130}));
    EXPECT_TRUE(grid.isColumnHidden(tStaffel::StageColumn));
    EXPECT_TRUE(grid.isColumnHidden(tStaffel::DescriptionColumn));
    EXPECT_EQ(columns->height(), 20);
    EXPECT_EQ(grid.verticalHeader()->width(), RowIndicator::width);
    EXPECT_EQ(grid.rowHeight(0), 18);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // the texts: step, the bolt's number and name, the operation
    const QAbstractItemModel& model = *grid.model();
    // Row 1 is the step written 2Af. Its number column shows 1 for bolt A, and the next column
    // shows the name the host gives that bolt.
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("SA"));
    EXPECT_EQ(model.index(1, 3).data().toString(), QStringLiteral("M8 30Nm"));

    // the header strip over the column, the column 260 wide below it
    TighteningFramePanel& panel = *form->panel();
    EXPECT_EQ(form->header()->height(), TighteningFramePanel::headerHeight);
    EXPECT_EQ(form->header()->y(), panel.contentsRect().top());
    // The grid sits 15 pixels below the top of the panel's contents, under the header strip, and
    // fills the rest of the height.
    EXPECT_EQ(grid.geometry(), QRect(panel.contentsRect().left(), panel.contentsRect().top() + 15, 260,
                                     panel.contentsRect().height() - 15));

    // a double click edits nothing
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, rowPoint(1));
    // The release completes the mouse sequence; neither click may open a line editor or change the
    // records.
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(grid.viewport()->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(records(left()), QStringLiteral("1Ap 2Af 3Ac 4Bf"));
}

TEST_F(SequenceFrameTest, TaskCellsShowTheColourOfTheirStage)
{
    start("1Ap 2Af 3Ac");
    // The grab is of the painted viewport, so the colours checked are the ones actually drawn.
    const QImage picture = view().viewport()->grab().toImage();
    const QColor expected[] = {Palette::preTorque(), Palette::finalTorque(), Palette::checkTorque()};
    for (int row = 0; row < 3; ++row) {
        const QRect task = view().visualRect(view().model()->index(row, tStaffel::BoltColumn));
        // Sampled 4 pixels inside the right edge of the task cell, where the stage colour fills
        // the cell; the row in the message names the failing stage.
        EXPECT_EQ(picture.pixelColor(task.right() - 4, task.center().y()), expected[row]) << row;
        const QRect number = view().visualRect(view().model()->index(row, tStaffel::NColumn));
        // The number cell of the same row, sampled near its top-left corner, must not take the
        // stage colour.
        EXPECT_NE(picture.pixelColor(number.left() + 2, number.top() + 2), expected[row]) << row;
    }
    EXPECT_EQ(form->styles().forStage(5), QColor()); // any other value stays uncoloured
}

TEST_F(SequenceFrameTest, StepNumbersOfThreeDigitsFitTheirNarrowCells)
{
    start("1Af 12Bf 600Cf");
    const QFont font = view().font();
    // Two pixels of the column are left as margin for the text.
    const int width = view().columnWidth(tStaffel::StepColumn) - 2;
    // One digit fits, so the font comes back unchanged; the wider numbers get a smaller font that
    // fits but stays at or above 5 points.
    EXPECT_EQ(NumberCellDelegate::fittingFont(font, QStringLiteral("7"), width), font);
    for (const QString& number : {QStringLiteral("12"), QStringLiteral("600")}) {
        const QFont fitted = NumberCellDelegate::fittingFont(font, number, width);
        EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(number), width) << number.toStdString();
        EXPECT_GE(fitted.pointSizeF(), 5.0);
    }
    // the cell of "600" shows ink across its middle, not an ellipsis at one side
    const QImage picture = view().viewport()->grab().toImage();
    const QRect cell = view().visualRect(view().model()->index(2, tStaffel::StepColumn));
    int inked = 0;
    // Each pixel column of the cell counts once, at its first pixel darker than gray 128 inside
    // the band between the top and bottom edges; the break moves on to the next column.
    for (int x = cell.left() + 1; x < cell.right(); ++x) {
        for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y) {
            if (qGray(picture.pixel(x, y)) < 128) {
                ++inked;
                break;
            }
        }
    }
    // At least nine inked columns means the digits spread across the cell.
    EXPECT_GE(inked, 9) << "columns with ink";
}

TEST_F(SequenceFrameTest, TheFrameIsAsHighAsItsRowsAskAndNoHigherThanTheForm)
{
    // 300 is the height the panel is capped at further down.
    start("1Af", 300);
    TighteningFramePanel& panel = *form->panel();
    // The frame is 56 pixels for one row and 92 for three, so each row adds 18, the row height
    // checked in the first test.
    EXPECT_EQ(frame().height(), 56);
    EXPECT_EQ(panel.height(), 56);
    EXPECT_FALSE(view().verticalScrollBar()->isVisible());

    frame().AddStep(boltId(u'B'), 0);
    frame().AddStep(boltId(u'C'), 0);
    EXPECT_EQ(frame().height(), 92);
    EXPECT_EQ(panel.height(), 92);
    // The view is the frame less 2 pixels and the 15-pixel header strip: 92 - 2 - 15 = 75.
    EXPECT_EQ(view().height(), 92 - 2 - 15);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view().verticalScrollBar()->isVisible()); // three rows fit

    // Five more bolts make eight first steps, and a second step for each of A to H makes 16 rows.
    for (char bolt = 'D'; bolt <= 'H'; ++bolt)
        frame().AddStep(boltId(QChar(bolt)), 0);
    for (char bolt = 'A'; bolt <= 'H'; ++bolt)
        frame().AddStep(boltId(QChar(bolt)), -1);
    EXPECT_EQ(frame().height(), tTighteningFrame::heightFor(16));
    // Sixteen rows need 56 + 15 x 18 = 326 pixels, more than the 300 the form allows, so the panel
    // stops there and the view must scroll.
    EXPECT_EQ(panel.height(), 300); // the form's height bounds the panel; the rows scroll
    // The scroll bar appears only after layout events are processed, so the check polls for up to
    // two seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return view().verticalScrollBar()->isVisible(); }, 2000));

    form->resize(540, 500);
    EXPECT_EQ(panel.height(), tTighteningFrame::heightFor(16));
    // A request below one row's height still gives the one-row height, 56.
    form->SetFrameHeight(10);
    EXPECT_EQ(frame().height(), 56);
    // Removing bolt A's two steps leaves 14 rows, and the panel height follows the rows again
    // rather than the earlier request.
    frame().RemoveBoltSteps(boltId(u'A'), -2);
    EXPECT_EQ(panel.height(), tTighteningFrame::heightFor(14));
}

namespace {

// One drag of a row onto another: the starting rows, the row indices pressed and released, the
// steps shown afterwards and the bolt expected to hold the focus.
struct DropCase
{
    const char* name;
    const char* rows;
    int from;
    int to;
    const char* shownAfter;
    int focusedBolt; // letter of the bolt whose row has the focus afterwards
};

// Lets GoogleTest print a case by its name in failure output instead of its raw bytes.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

// Worked example of the group rule: in 1Af 2Bf 2Cf 3Df, B and C share step 2. Dragging C's row to
// row 0 moves both to step 1, with B still ahead of C, and A and D renumber to 2 and 3. Dropped on
// its own partner, a row only changes place with it.
const DropCase dropCases[] = {
    {"C onto A", "1Af 2Bf 3Cf", 2, 0, "1Cf 2Af 3Bf", 'C'},
    {"A onto C", "1Af 2Bf 3Cf", 0, 2, "1Bf 2Cf 3Af", 'A'},
    {"onto its group partner the two swap", "1Af 2Bf 2Cf 3Df", 1, 2, "1Af 2Cf 2Bf 3Df", 'B'},
    {"a grouped row takes its group along", "1Af 2Bf 2Cf 3Df", 2, 0, "1Bf 1Cf 2Af 3Df", 'C'},
    {"onto itself nothing", "1Af 2Bf 3Cf", 1, 1, "1Af 2Bf 3Cf", 'B'},
};

class StepDropTest : public SequenceFrameTest, public ::testing::WithParamInterface<DropCase> {};

} // namespace

TEST_P(StepDropTest, ADroppedRowMovesItsStep)
{
    const DropCase& c = GetParam();
    start(c.rows);
    drag(c.from, c.to);
    // After the release no drag may be left pending, and the cursor is back to an arrow.
    EXPECT_FALSE(form->dragPending());
    EXPECT_EQ(shown(left()), QString::fromLatin1(c.shownAfter));
    EXPECT_EQ(frame().FocusedBoltAndStage().bolt, boltId(QChar(c.focusedBolt)));
    EXPECT_EQ(left().record(left().focusedRecord()).bolt, boltId(QChar(c.focusedBolt)));
    // A drop onto the row it came from changes nothing and must not redraw.
    EXPECT_EQ(host.redraws, c.from == c.to ? 0 : 1);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
}

// The name callback turns each case description into the instance's test name.
INSTANTIATE_TEST_SUITE_P(Cases, StepDropTest, ::testing::ValuesIn(dropCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(SequenceFrameTest, TheDropDoesNotDependOnTheCursorOnlyOnTheRowUnderTheRelease)
{
    start("1Af 2Bf 3Cf 4Df");
    form->SetFrameHeight(300); // room below the rows
    // no move at all: released over another row, the step moves
    QTest::mousePress(viewport(), Qt::LeftButton, {}, rowPoint(3));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Df 3Bf 4Cf"));

    // released below the rows, over the column headers or beyond the grid: nothing
    const QPoint away[] = {gridToViewport(QPoint(100, view().height() - 3)), gridToViewport(QPoint(100, 10)),
                           gridToViewport(QPoint(view().width() + 30, 40))};
    for (const QPoint& release : away) {
        // Each press comes more than the double-click time after the one before, since a second
        // press within it never starts a drag.
        QTest::qWait(int(StepDrag::doubleClickMs) + 50);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, rowPoint(0));
        QTest::mouseMove(viewport(), release);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, release);
        EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Df 3Bf 4Cf")) << release.x() << "," << release.y();
        EXPECT_FALSE(form->dragPending());
    }
}

TEST_F(SequenceFrameTest, TheCursorShowsTheDragAndWhereNothingCanBeDropped)
{
    start("1Af 2Bf 2Cf 3Df");
    const QPoint press = rowPoint(0);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, press);
    EXPECT_TRUE(form->dragPending());
    // The (3, 3) move does not start the drag but the (4, 3) move does, so the start threshold
    // lies between these two moves.
    QTest::mouseMove(viewport(), press + QPoint(3, 3)); // 6 pixels: not yet
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(viewport(), press + QPoint(4, 3));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::DragMoveCursor);

    struct Place
    {
        QPoint grid;
        Qt::CursorShape shape;
    };
    const int w = view().width();
    const int h = view().height();
    // x = 4 lies on the row indicator and y = 12 inside the 20-pixel header; like the points to
    // the right of and below the grid, both are outside the rows.
    const Place places[] = {
        {{4, 40}, Qt::ForbiddenCursor},      // the row indicator
        {{100, 12}, Qt::ForbiddenCursor},    // the column headers
        {{w + 2, 40}, Qt::ForbiddenCursor},  // right of the grid
        {{100, h + 2}, Qt::ForbiddenCursor}, // below it
        {{100, 50}, Qt::DragMoveCursor},     // back over the rows
    };
    for (const Place& place : places) {
        QTest::mouseMove(viewport(), gridToViewport(place.grid));
        EXPECT_EQ(viewport()->cursor().shape(), place.shape) << place.grid.x() << "," << place.grid.y();
    }
    // Released at the press point, the step stays where it was.
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, press);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Bf 2Cf 3Df"));

    // a row with group partners drags with the multi-drag cursor
    QTest::mousePress(viewport(), Qt::LeftButton, {}, rowPoint(2));
    QTest::mouseMove(viewport(), rowPoint(2) + QPoint(0, 10));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(viewport()->cursor().pixmap().cacheKey(), StepDrag::multiDragCursor().pixmap().cacheKey());
    QTest::mouseMove(viewport(), gridToViewport(QPoint(3, 40)));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(viewport(), rowPoint(3));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, rowPoint(3));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    // B and C move together behind D and keep a shared step number.
    EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Df 3Bf 3Cf"));
}

TEST_F(SequenceFrameTest, TwoPressesOnARowWithin500msNeverStartADrag)
{
    start("1Af 2Bf 3Cf");
    // A click on row 1 followed at once by a press there counts as a double click, so no drag is
    // pending and the move shows no drag cursor.
    click(1);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_FALSE(form->dragPending());
    QTest::mouseMove(viewport(), rowPoint(2));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, rowPoint(2));
    EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Bf 3Cf"));

    // a quick press on another row is no double click
    click(0);
    // The quick press here is on row 0 and the drag starts on row 2, so the drag proceeds.
    drag(2, 0);
    EXPECT_EQ(shown(left()), QStringLiteral("1Cf 2Af 3Bf"));

    // later than 500 ms after the first press the same row drags again
    click(1);
    // Waiting past the double-click time lets row 1 drag again.
    QTest::qWait(int(StepDrag::doubleClickMs) + 100);
    drag(1, 2);
    EXPECT_EQ(shown(left()), QStringLiteral("1Cf 2Bf 3Af"));
}

TEST_F(SequenceFrameTest, RowsOfAGroupTakeTheFocusButNoSelection)
{
    start("1Af 2Bf 2Cf 3Df");
    // Row 1 is B, grouped with C. The click focuses it but leaves the selection empty, and
    // Ctrl-clicks on rows 0, 2 and 3 select only the ungrouped rows 0 and 3.
    click(1);
    EXPECT_EQ(left().focusedRecord(), 1);
    EXPECT_TRUE(left().selectedRecords().isEmpty());
    EXPECT_EQ(frame().FocusedBoltAndStage().bolt, boltId(u'B'));
    click(0, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    click(3, Qt::ControlModifier);
    EXPECT_EQ(left().selectedRecords(), (QList<int>{0, 3}));
}

TEST_F(SequenceFrameTest, AFailingEditorIsReportedOnceNotOnEveryPaint)
{
    host.fail = SequenceHostDouble::Fail::OperationText;
    start("1Af 2Bf");
    // There are three repaints with events processed after each; the failing text must still be
    // reported only once.
    for (int i = 0; i < 3; ++i) {
        view().viewport()->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(prompt.texts(), QStringList{"Err -3-"});

    // after the sequence changed, it is shown again
    host.fail = SequenceHostDouble::Fail::Nothing;
    // Changing the sequence while the host works re-arms the report, so the next failing paint
    // reports once more.
    frame().AddStep(boltId(u'C'), 0);
    host.fail = SequenceHostDouble::Fail::OperationText;
    view().viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.texts(), (QStringList{"Err -3-", "Err -3-"}));

    // a row whose bolt the editor cannot position on
    host.fail = SequenceHostDouble::Fail::Nothing;
    // The host cannot locate bolt B: clicking its row reports the error and leaves no bolt
    // focused, shown as -1.
    host.unlocatable.insert(boltId(u'B'));
    prompt.clear();
    click(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.texts(), QStringList{"Err -8-"});
    EXPECT_EQ(frame().FocusedBoltAndStage().bolt, -1);
}
