// The job editor's picture: placing, resizing and dragging markers with the mouse, the
// stage views, the marker and image menus, deleting bolts.
#include "JobEditorFixture.h"
#include "MarkerPixels.h"

#include "jobeditor/MarkerGeometry.h"
#include "jobeditor/MarkerPainter.h"

#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QPushButton>

// Drives the job editor's picture panel with simulated mouse input and checks the result in
// several places at once: the model's map of bolt markers, the steps of the left sequence frame,
// the bitmaps the panel draws and the BOLT and BOLTS_POSITION rows in the database. Each test
// first opens a job chosen by its picture through the fixture, then acts on marker controls, the
// marker and image menus, the stage selector or the delete-all button. The picture is taken as 600
// by 450 pixels, so panel points turn into positions by dividing by those sizes, and a marker's
// width is 600 divided by its size divisor.
class EditorMarkers : public JobEditorTest {};

TEST_F(EditorMarkers, ADoubleClickPlacesTheNextBoltWithItsFinalTorqueStep)
{
    const int part = jobByPicture("halter_links"); // three bolts
    openJob(part);
    ASSERT_EQ(model().boltMarkers().size(), 3u);
    // The double-click must land on the panel itself, not on a marker, or it would act on that
    // marker instead of placing a bolt.
    ASSERT_EQ(panel().childAt(300, 225), nullptr) << "a marker sits where the bolt is to be placed";
    // Counted before the click so that the new step is expected at index steps with step number
    // steps + 1.
    const int steps = left().recordCount();

    QTest::mouseDClick(&panel(), Qt::LeftButton, {}, QPoint(300, 225));

    ASSERT_EQ(model().boltMarkers().size(), 4u);
    tSST& added = *model().boltMarkers().rbegin()->second; // the highest id is the new one
    EXPECT_EQ(added.name, QStringLiteral("S4"));
    // The click point (300, 225) in a 600 by 450 picture gives 300 / 600 = 0.5 and 225 / 450 =
    // 0.5.
    EXPECT_DOUBLE_EQ(added.posX, 0.5);
    EXPECT_DOUBLE_EQ(added.posY, 0.5);
    EXPECT_EQ(added.sizeDivisor, 20);
    // With divisor 20 the marker is 600 / 20 = 30 pixels wide, centred on the click: 300 - 15 =
    // 285 and 225 - 15 = 210.
    EXPECT_EQ(marker(added).geometry(), QRect(285, 210, 30, 30));
    EXPECT_EQ(model().selectedBolt(), added.bolt);
    // Positions are compared as thousandths cast to integers, so 0.5 is checked as 500 rather than
    // as floating-point text; the row's columns come back joined by '|'.
    EXPECT_EQ(rows(QStringLiteral("select cast(POS_X * 1000 as integer), cast(POS_Y * 1000 as integer), RATIO "
                                  "from BOLTS_POSITION where BOLT = ?"), {added.bolt}),
              QStringList{QStringLiteral("500|500|20")});
    // The new bolt gets sequence 4 after the job's three bolts.
    EXPECT_EQ(rows(QStringLiteral("select NAME, SEQ, PART, POS_CTRL from BOLT where BOLT = ?"), {added.bolt}),
              QStringList{QStringLiteral("S4|4|%1|0").arg(part)});
    ASSERT_EQ(left().recordCount(), steps + 1);
    const SequenceStep& step = left().record(steps);
    EXPECT_EQ(step.bolt, added.bolt);
    // The placed bolt's step is appended in stage 0, the final-torque stage of the stage views.
    EXPECT_EQ(step.stage, 0);
    EXPECT_EQ(step.step, steps + 1);
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(EditorMarkers, CtrlAndShiftClicksResizeTheMarkerDownToDivisorSix)
{
    openJob(jobByPicture("halter_links"));
    tSST& r = recordAt(0);
    struct Case { int from; Qt::KeyboardModifiers keys; int to; };
    // Ctrl adds 4 to the divisor and so shrinks the marker (21 to 25 gives 24 pixels); Shift
    // subtracts 4 and enlarges it, but never below 6 (7 stops at 6, 6 stays 6); with both keys
    // held Ctrl wins (20 to 24).
    const Case cases[] = {{21, Qt::ControlModifier, 25}, {20, Qt::ShiftModifier, 16}, {7, Qt::ShiftModifier, 6},
                          {6, Qt::ShiftModifier, 6}, {20, Qt::ControlModifier | Qt::ShiftModifier, 24}};
    for (const Case& c : cases) {
        r.sizeDivisor = c.from;
        // The divisor is set directly, so the marker is redrawn to match it before being clicked
        // at its centre.
        model().DrawMarker(r, false);
        QTest::mouseClick(&marker(r), Qt::LeftButton, c.keys, marker(r).rect().center());
        EXPECT_EQ(r.sizeDivisor, c.to) << c.from;
        EXPECT_EQ(marker(r).width(), 600 / c.to) << c.from;
        EXPECT_EQ(model().selectedBolt(), r.bolt);
        // A resizing click leaves no current marker and no drag behind.
        EXPECT_EQ(model().currentMarker(), nullptr);
        EXPECT_FALSE(panel().dragging());
    }
}

TEST_F(EditorMarkers, ADragMovesTheMarkerOnlyBeyondThreePixelsAndOnlyInsideThePicture)
{
    openJob(jobByPicture("halter_links"));
    tSST& r = recordAt(1);
    // Kept to show that the first two drags leave the stored position untouched.
    const double x = r.posX, y = r.posY;
    MarkerControl& m = marker(r);
    const QPoint c = m.rect().center();

    // Two pixels: nothing moves.
    QTest::mousePress(&m, Qt::LeftButton, {}, c);
    // A press alone puts the panel into its dragging state without moving anything.
    EXPECT_TRUE(panel().dragging());
    QTest::mouseMove(&m, c + QPoint(2, 0));
    EXPECT_FALSE(panel().dragMoved());
    QTest::mouseRelease(&m, Qt::LeftButton, {}, c + QPoint(2, 0));
    EXPECT_FALSE(panel().dragging());
    EXPECT_EQ(r.posX, x);
    EXPECT_EQ(r.posY, y);

    // Released outside the picture: nothing moves either.
    QTest::mousePress(&m, Qt::LeftButton, {}, c);
    QTest::mouseMove(&m, c + QPoint(40, 0));
    EXPECT_TRUE(panel().dragMoved());
    // A point 5 pixels beyond the panel's right edge, mapped into the marker's own coordinates, so
    // the release happens outside the picture.
    const QPoint outside = m.mapFromParent(QPoint(panel().width() + 5, 100));
    QTest::mouseMove(&m, outside);
    QTest::mouseRelease(&m, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(panel().dragging());
    EXPECT_EQ(r.posX, x);
    EXPECT_EQ(r.posY, y);

    // Forty and thirty pixels: the marker's centre follows with real halves.
    const QRect before = m.geometry();
    QTest::mousePress(&m, Qt::LeftButton, {}, c);
    // A one-pixel move stays under the three-pixel threshold.
    QTest::mouseMove(&m, c + QPoint(1, 1));
    QTest::mouseMove(&m, c + QPoint(40, 30));
    QTest::mouseRelease(&m, Qt::LeftButton, {}, c + QPoint(40, 30));
    // The move under three pixels did nothing, not even remember its point.
    const QPoint corner = before.topLeft() + QPoint(40, 30);
    // The new centre is the moved corner plus half the width, over the picture size; e.g. a
    // 30-pixel marker with its corner moved to (140, 110) has posX = (140 + 15) / 600. The width
    // also serves for posY because markers are square.
    EXPECT_DOUBLE_EQ(r.posX, (corner.x() + before.width() * 0.5) / 600.0);
    EXPECT_DOUBLE_EQ(r.posY, (corner.y() + before.width() * 0.5) / 450.0);
    // Recomputing the corner from the stored position must give back the marker's geometry, so the
    // position and the drawing agree.
    EXPECT_EQ(m.geometry().topLeft(), MarkerGeometry::markerCorner(QSize(600, 450), r.posX, r.posY, before.width()));
}

// What each marker shows, read from its pixels: the green spot for a bolt with a step in
// the view (every bolt in the view of all steps), the grey one otherwise, their selected
// forms for the selected bolt, and the label centred on a box of the spot's colour - the
// name, or in a stage view the one-digit step number on a narrower box.
// The panel draws the markers: every opaque pixel of a placed marker's bitmap stands on
// its square, also after a drag and in another stage view.
TEST_F(EditorMarkers, ThePanelDrawsEveryMarkerOnItsSquare)
{
    openJob(jobByPicture("halter_links"));
    // Compares every fully opaque pixel of the marker's bitmap with the panel's grab at the
    // marker's position; a bitmap with no opaque pixel counts as not drawn.
    const auto drawnOnItsSquare = [this](const QImage& shot, const tSST& r) {
        const QImage bitmap = marker(r).picture().convertToFormat(QImage::Format_ARGB32);
        const QPoint at = marker(r).pos();
        int opaque = 0, wrong = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                // Partly transparent pixels blend with the picture beneath, so only fully opaque
                // ones can be compared exactly.
                if (qAlpha(bitmap.pixel(x, y)) != 255)
                    continue;
                ++opaque;
                wrong += shot.pixel(at + QPoint(x, y)) != bitmap.pixel(x, y) ? 1 : 0;
            }
        return opaque > 0 && wrong == 0;
    };
    const auto everyMarkerDrawn = [&] {
        const QImage shot = panel().grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Only placed markers are expected on the panel.
        for (const auto& [bolt, record] : model().boltMarkers())
            if (record->placed && !drawnOnItsSquare(shot, *record))
                return false;
        return true;
    };
    EXPECT_TRUE(everyMarkerDrawn());

    // Dragged forty pixels to the right: drawn at its new square.
    tSST& r = recordAt(1);
    MarkerControl& m = marker(r);
    const QRect before = m.geometry();
    const QPoint c = m.rect().center();
    QTest::mousePress(&m, Qt::LeftButton, {}, c);
    QTest::mouseMove(&m, c + QPoint(5, 0));
    QTest::mouseMove(&m, c + QPoint(40, 0));
    QTest::mouseRelease(&m, Qt::LeftButton, {}, c + QPoint(40, 0));
    ASSERT_NE(m.geometry(), before);
    EXPECT_TRUE(everyMarkerDrawn());

    // Another stage view changes every bitmap.
    QComboBox* stages = editor->stageSelector();
    stages->setCurrentIndex(stages->count() - 1);
    // setCurrentIndex does not emit activated, so the signal is emitted here as a user's choice
    // would emit it.
    emit stages->activated(stages->count() - 1);
    EXPECT_TRUE(everyMarkerDrawn());
}

TEST_F(EditorMarkers, StageViewsLabelAndColourEveryMarker)
{
    using MarkerPixels::Spot;
    openJob(jobByPicture("halter_links")); // final-torque steps only, bolts S1 to S3
    tSST& without = recordAt(0);
    // Removing the first bolt's stage-0 steps leaves one bolt without a final-torque step, so both
    // spot colours occur.
    model().frame().RemoveBoltSteps(without.bolt, 0);
    QComboBox* stages = editor->stageSelector();
    ASSERT_EQ(stages->count(), 4);
    const QColor green(0x00, 0xFF, 0x00), grey(0x80, 0x80, 0x80);
    QHash<int, int> nameBoxWidth;
    for (int index = 0; index < stages->count(); ++index) {
        stages->setCurrentIndex(index);
        emit stages->activated(index);
        const int view = stages->itemData(index).toInt();
        EXPECT_EQ(model().stageView(), view);
        for (const auto& [bolt, record] : model().boltMarkers()) {
            SCOPED_TRACE(testing::Message() << "view " << view << " bolt " << bolt);
            const bool selected = bolt == model().selectedBolt();
            // In the all-steps view (-2) every bolt has a step; in view 0 every bolt except the
            // one stripped above; this job has no steps in the other views.
            const bool withStep = view == -2 || (view == 0 && record.get() != &without);
            const QImage& bitmap = marker(*record).picture();
            // Divisor 20 gives 600 / 20 = 30 pixels.
            ASSERT_EQ(bitmap.size(), QSize(30, 30));
            // The corner of the square bitmap lies outside the round spot.
            EXPECT_EQ(MarkerPixels::spotAt(bitmap, QPoint(0, 0)), Spot::Transparent);
            const Spot expected = withStep ? (selected ? Spot::DarkGreen : Spot::Green) : (selected ? Spot::PaleGrey : Spot::Grey);
            EXPECT_STREQ(MarkerPixels::name(MarkerPixels::spotOf(bitmap)), MarkerPixels::name(expected));
            const auto [first, last] = MarkerPixels::boxRun(bitmap, withStep ? green : grey);
            ASSERT_GT(first, 0) << "no label box in the spot's colour";
            // The box is centred when the gap to its left (first) and the gap to its right (width
            // - 1 - last) differ by at most one pixel.
            EXPECT_LE(qAbs(first - (bitmap.width() - 1 - last)), 1) << "the label box is not centred";
            EXPECT_GT(MarkerPixels::darkPixels(bitmap, first, last), 10) << "no label on the box";
            if (view == -2) {
                // The name box's width in the all-steps view is the reference for the narrower
                // step-number box in view 0.
                nameBoxWidth[bolt] = last - first;
            } else if (view == 0 && withStep) {
                EXPECT_LT(last - first, nameBoxWidth.value(bolt)) << "the step number's box is as wide as the name's";
            }
            // The label's text: the name, in the final-torque view the step number.
            const MarkerLook look = MarkerPainter::look(*record, view, false);
            EXPECT_EQ(look.label, view == 0 && withStep ? QString::number(record->finalStepNo) : record->name);
        }
    }
}

TEST_F(EditorMarkers, TheMarkerMenuDeletesABoltWithAllItsSteps)
{
    openJob(jobByPicture("lagerbock")); // pre-torque, final torque, check torque
    tSST& r = recordAt(2);
    const int bolt = r.bolt;
    const int steps = left().recordCount();
    // A right press opens the marker menu and makes this bolt's record the current marker.
    QTest::mousePress(&marker(r), Qt::RightButton, {}, marker(r).rect().center());
    QMenu* menu = panel().markerMenu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(model().currentMarker(), &r);
    // The menu is hidden and its action triggered directly, as choosing the item would do.
    menu->hide();
    menu->findChild<QAction*>(QStringLiteral("deleteTask"))->trigger();
    EXPECT_EQ(model().record(bolt), nullptr);
    // Three steps disappear, one for each stage of this job.
    EXPECT_EQ(left().recordCount(), steps - 3);
    // Looked up in the all-steps view (-2), no step of the deleted bolt remains.
    EXPECT_EQ(left().findRecord(bolt, -2), -1);
    EXPECT_TRUE(rows(QStringLiteral("select BOLT from BOLT where BOLT = ?"), {bolt}).isEmpty());
    // The rest are numbered 1..n again.
    QList<int> numbers;
    for (const SequenceStep& s : left().records())
        numbers << s.step;
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], i + 1);
}

TEST_F(EditorMarkers, ResizingFromTheMenuAndApplyingTheSizeToAll)
{
    openJob(jobByPicture("halter_links"));
    tSST& r = recordAt(0);
    QTest::mousePress(&marker(r), Qt::RightButton, {}, marker(r).rect().center());
    panel().markerMenu()->hide();
    panel().markerMenu()->findChild<QAction*>(QStringLiteral("increaseSize"))->trigger();
    // From the default divisor 20, increasing the size lowers the divisor to 16.
    EXPECT_EQ(r.sizeDivisor, 16);
    QTest::mousePress(&marker(r), Qt::RightButton, {}, marker(r).rect().center());
    panel().markerMenu()->hide();
    panel().markerMenu()->findChild<QAction*>(QStringLiteral("applySizeForAll"))->trigger();
    for (const auto& entry : model().boltMarkers()) {
        EXPECT_EQ(entry.second->sizeDivisor, 16);
        // Integer division: 600 / 16 = 37 pixels.
        EXPECT_EQ(marker(*entry.second).width(), 600 / 16);
    }
}

TEST_F(EditorMarkers, TheImageMenuAddsABoltWhereItWasOpened)
{
    openJob(jobByPicture("halter_links"));
    // (60, 45) is a tenth of the 600 by 450 picture in both directions.
    QTest::mouseClick(&panel(), Qt::RightButton, {}, QPoint(60, 45));
    EXPECT_TRUE(panel().imageMenu()->isVisible());
    panel().imageMenu()->hide();
    panel().imageMenu()->findChild<QAction*>(QStringLiteral("addTask"))->trigger();
    ASSERT_EQ(model().boltMarkers().size(), 4u);
    const tSST& added = *model().boltMarkers().rbegin()->second;
    EXPECT_DOUBLE_EQ(added.posX, 0.1);
    EXPECT_DOUBLE_EQ(added.posY, 0.1);
}

TEST_F(EditorMarkers, DeleteAllAsksAndOnlyYesDeletes)
{
    const int part = jobByPicture("halter_links");
    openJob(part);
    auto* button = editor->findChild<QPushButton*>(QStringLiteral("btnDeleteAll"));
    // The first click is answered No, so nothing may be deleted.
    prompt.answerNo();
    button->click();
    EXPECT_EQ(prompt.lastText(), QStringLiteral("Delete all! Are you sure?"));
    EXPECT_EQ(model().boltMarkers().size(), 3u);
    EXPECT_EQ(left().recordCount(), 3);

    prompt.answerYes();
    button->click();
    EXPECT_TRUE(model().boltMarkers().empty());
    EXPECT_EQ(left().recordCount(), 0);
    EXPECT_EQ(model().frame().height(), 56);
    // Yes also removes every BOLT row of the part from the database.
    EXPECT_TRUE(rows(QStringLiteral("select BOLT from BOLT where PART = ?"), {part}).isEmpty());
}
