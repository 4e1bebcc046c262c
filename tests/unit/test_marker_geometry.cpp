#include "jobeditor/MarkerGeometry.h"
#include "jobeditor/MarkerPainter.h"
#include "MarkerPixels.h"
#include "jobeditor/tSST.h"
#include "base/ProgramSettings.h"

#include <QFontMetrics>
#include <limits>
#include <gtest/gtest.h>

using namespace MarkerGeometry;

TEST(MarkerGeometry, AMarkerOfDivisor20InA600By450BoxIs30PixelsWithItsCornerAt285_210)
{
    const int side = markerSide(600, 20);
    EXPECT_EQ(side, 30);
    EXPECT_EQ(markerCorner(QSize(600, 450), 0.5, 0.5, side), QPoint(285, 210));
    // Odd sides lose their real half: 31 / 2 = 15; positions truncate toward zero.
    EXPECT_EQ(markerCorner(QSize(601, 451), 0.1, 0.1, 31), QPoint(45, 30));
    EXPECT_EQ(markerCorner(QSize(600, 450), 0.0, 0.0, 31), QPoint(-15, -15));
    EXPECT_EQ(markerSide(600, 0), 0);
    EXPECT_EQ(markerSide(599, 20), 29);
}

TEST(MarkerGeometry, ThePicturePanelKeeps4To3AndIsCentredOnTheLongSide)
{
    struct Case { int w, h; QRect expected; };
    const Case cases[] = {
        {800, 600, QRect(0, 0, 800, 600)},    // exactly 4:3: fills the height, no offset
        {800, 700, QRect(0, 50, 800, 600)},   // taller: full width, centred vertically
        {801, 1001, QRect(0, 200, 801, 600)}, // trunc(600.75) = 600, (1001 - 600) / 2 = 200 (toward zero)
        {1000, 600, QRect(100, 0, 800, 600)}, // wider: full height, centred horizontally
        {1001, 451, QRect(200, 0, 601, 451)}, // trunc(601.33) = 601, (1001 - 601) / 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(imagePanelRect(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(MarkerGeometry, ResizingTruncatesAndStopsAtSix)
{
    EXPECT_EQ(clickedDivisor(21, true, false), 25);  // 25.2
    EXPECT_EQ(clickedDivisor(20, false, true), 16);
    EXPECT_EQ(clickedDivisor(20, true, true), 24);   // Ctrl wins
    EXPECT_EQ(clickedDivisor(7, false, true), 6);    // trunc(5.6) = 5, raised to 6
    EXPECT_EQ(clickedDivisor(6, false, true), 6);    // and stays there
    EXPECT_EQ(clickedDivisor(20, false, false), 20);
    EXPECT_EQ(increasedDivisor(20), 16);
    EXPECT_EQ(decreasedDivisor(21), 25);
    EXPECT_EQ(increasedDivisor(7), 6);
}

TEST(MarkerGeometry, DragThresholdAndDropArithmetic)
{
    EXPECT_FALSE(beyondDragThreshold(QPoint(10, 10), QPoint(12, 10)));
    EXPECT_FALSE(beyondDragThreshold(QPoint(10, 10), QPoint(12, 12))); // 2.83
    EXPECT_TRUE(beyondDragThreshold(QPoint(10, 10), QPoint(13, 10)));
    EXPECT_TRUE(beyondDragThreshold(QPoint(10, 10), QPoint(12, 13)));  // 3.6

    EXPECT_TRUE(insideBox(QPoint(1, 1), QSize(600, 450)));
    EXPECT_FALSE(insideBox(QPoint(0, 10), QSize(600, 450)));
    EXPECT_FALSE(insideBox(QPoint(600, 10), QSize(600, 450)));
    EXPECT_FALSE(insideBox(QPoint(10, 450), QSize(600, 450)));

    // A 31-pixel marker dropped with its corner at 100 has its centre at 115.5.
    const QPointF dropped = droppedPosition(QPoint(100, 100), 31, QSize(600, 450));
    EXPECT_DOUBLE_EQ(dropped.x(), 115.5 / 600);
    EXPECT_DOUBLE_EQ(dropped.y(), 115.5 / 450);
    EXPECT_EQ(pointPosition(QPoint(300, 225), QSize(600, 450)), QPointF(0.5, 0.5));
}

TEST(MarkerGeometry, EveryStoredMarkerIsDrawnInsideThePictureAtAUsableSize)
{
    const QSize box(600, 450);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double x, y; int divisor; QRect expected; bool plausible; };
    const Case cases[] = {
        {0.5, 0.5, 20, QRect(285, 210, 30, 30), true},       // as stored
        {0.01, 0.99, 20, QRect(0, 420, 30, 30), true},       // moved in from the edges
        {1e300, 0.5, 20, QRect(570, 210, 30, 30), false},    // far right
        {0.5, -1e300, 20, QRect(285, 0, 30, 30), false},     // far above
        {1.5, -0.25, 20, QRect(570, 0, 30, 30), false},
        {-inf, inf, 20, QRect(0, 420, 30, 30), false},
        {nan, 0.5, 20, QRect(285, 210, 30, 30), false},      // no number: the middle
        {0.5, 0.5, 0, QRect(285, 210, 30, 30), false},       // no size: the new bolt's size
        {0.5, 0.5, -7, QRect(285, 210, 30, 30), false},
        {0.5, 0.5, 1, QRect(285, 210, 30, 30), false},       // not as large as the picture
        {0.5, 0.5, 2147483647, QRect(285, 210, 30, 30), false}, // not invisible
        {0.5, 0.5, 6, QRect(250, 175, 100, 100), true},      // the largest a resize makes
        {0.5, 0.5, 200, QRect(296, 221, 8, 8), true},        // 3 pixels drawn as 8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markerRect(box, c.x, c.y, c.divisor), c.expected) << c.x << ", " << c.y << " / " << c.divisor;
        EXPECT_EQ(plausiblePosition(c.x) && plausiblePosition(c.y) && plausibleDivisor(c.divisor), c.plausible)
            << c.x << ", " << c.y << " / " << c.divisor;
    }
    // Resizing starts from the size the marker is drawn with and stays within bounds.
    EXPECT_EQ(clickedDivisor(190, true, false), largestDivisor);
    EXPECT_EQ(clickedDivisor(2147483647, true, false), 24);
    EXPECT_EQ(clickedDivisor(-7, false, true), 16);
    EXPECT_EQ(decreasedDivisor(largestDivisor), largestDivisor);
}

class MarkerLooks : public ::testing::Test
{
protected:
    MarkerLooks() : record(settings) {}
    ProgramSettings settings;
    tSST record;
    MarkerPainter painter;
};

TEST_F(MarkerLooks, StageViewsChooseSpotLabelAndColour)
{
    record.name = QStringLiteral("S3");
    record.finalStepNo = 3;
    struct Case { int view; bool selected; MarkerLook::Spot spot; const char* label; QColor colour; };
    const Case cases[] = {
        {-2, false, MarkerLook::Green, "S3", MarkerPainter::green},  // all steps: green with the name
        {-2, true, MarkerLook::SelectedGreen, "S3", MarkerPainter::green},
        {0, false, MarkerLook::Green, "3", MarkerPainter::green},    // final torque at step 3
        {-1, false, MarkerLook::Gray, "S3", MarkerPainter::grey},    // no pre-torque step
        {-1, true, MarkerLook::SelectedGray, "S3", MarkerPainter::grey},
        {1, false, MarkerLook::Gray, "S3", MarkerPainter::grey},
    };
    for (const Case& c : cases) {
        const MarkerLook look = MarkerPainter::look(record, c.view, c.selected);
        EXPECT_EQ(look.spot, c.spot) << c.view << c.selected;
        EXPECT_EQ(look.label, QLatin1String(c.label)) << c.view;
        EXPECT_EQ(look.background, c.colour) << c.view;
    }
    record.preStepNo = 1;
    record.checkStepNo = 12;
    EXPECT_EQ(MarkerPainter::look(record, -1, false).label, QStringLiteral("1"));
    EXPECT_EQ(MarkerPainter::look(record, 1, false).label, QStringLiteral("12"));
}

TEST_F(MarkerLooks, TheLabelTakesTheLargestFontWhoseDiagonalFitsInsideTheRim)
{
    const auto fitted = painter.fitLabel(QStringLiteral("S4"), 30);
    const qint64 inner = 30 - 2 * MarkerPainter::rim(30);
    const qint64 cx = fitted.extent.width(), cy = fitted.extent.height();
    EXPECT_LT(cx * cx + cy * cy, inner * inner - 4);
    EXPECT_EQ(fitted.font.family(), MarkerPainter::fixedFamily());
    EXPECT_EQ(fitted.text, QStringLiteral("S4"));
    // One pixel larger would not have fitted.
    QFont larger = fitted.font;
    larger.setPixelSize(fitted.font.pixelSize() + 1);
    const QFontMetrics metrics(larger);
    const qint64 lx = metrics.horizontalAdvance(QStringLiteral("S4")), ly = metrics.height();
    EXPECT_GE(lx * lx + ly * ly, inner * inner - 4);
}

// The font is never lowered below a legible height: a label too long for the spot at that
// height shows its number at the end, in the largest font that fits; a name without a
// number keeps as much of its end as fits.
TEST_F(MarkerLooks, ALongNameKeepsALegibleFontAndShowsItsNumber)
{
    const auto number = painter.fitLabel(QStringLiteral("Schraube-Flansch-links-oben-17"), 30);
    EXPECT_EQ(number.text, QStringLiteral("17"));
    EXPECT_GT(number.font.pixelSize(), MarkerPainter::leastLabelHeight);
    const qint64 inner = 30 - 2 * MarkerPainter::rim(30);
    EXPECT_LT(qint64(number.extent.width()) * number.extent.width() + qint64(number.extent.height()) * number.extent.height(),
              inner * inner - 4);
    const QString plain = QStringLiteral("Flanschschraube");
    const auto end = painter.fitLabel(plain, 30);
    EXPECT_GE(end.font.pixelSize(), MarkerPainter::leastLabelHeight);
    EXPECT_TRUE(plain.endsWith(end.text)) << end.text.toStdString();
    EXPECT_LT(end.text.size(), plain.size());
    EXPECT_FALSE(end.text.isEmpty());
    // A marker too small for any label: the number stays whole at the least height.
    const auto tiny = painter.fitLabel(QStringLiteral("S123456789"), 2);
    EXPECT_EQ(tiny.font.pixelSize(), MarkerPainter::leastLabelHeight);
    EXPECT_EQ(tiny.text, QStringLiteral("123456789"));
}

// Read from the pixels: the label's box leaves the spot in sight on both sides, whatever
// the label, also at the size of the least window; a selected marker wears a ring of its
// own colour, an unselected one none.
TEST_F(MarkerLooks, TheSpotShowsAroundTheLabelAndTheSelectionIsARing)
{
    using MarkerPixels::Spot;
    for (const int side : {19, 30, 48}) {
        for (const char* name : {"S1", "S12", "Flansch-oben-12"}) {
            for (const bool selected : {false, true}) {
                SCOPED_TRACE(testing::Message() << side << " px, " << name << (selected ? ", selected" : ""));
                record.name = QString::fromLatin1(name);
                const QImage bitmap = painter.paint(MarkerPainter::look(record, -2, selected), side);
                const auto [first, last] = MarkerPixels::boxRun(bitmap, QColor(0x00, 0xFF, 0x00));
                ASSERT_GT(first, 0);
                const int y = bitmap.height() / 2;
                const Spot green = selected ? Spot::DarkGreen : Spot::Green;
                EXPECT_EQ(MarkerPixels::spotAt(bitmap, QPoint(first - 1, y)), green) << "left of the box";
                EXPECT_EQ(MarkerPixels::spotAt(bitmap, QPoint(last + 1, y)), green) << "right of the box";
                EXPECT_GT(MarkerPixels::darkPixels(bitmap, first, last), 3) << "no label";
                EXPECT_EQ(MarkerPixels::selectionRing(bitmap), selected);
            }
        }
    }
}

// The bitmaps of the four looks, read from their pixels: the spot beside the label, a label
// box of the background colour centred on it with the label written in black.
TEST_F(MarkerLooks, TheBitmapIsTheSpotWithTheLabelOnItsColouredBox)
{
    using MarkerPixels::Spot;
    record.name = QStringLiteral("S1");
    record.finalStepNo = 0; // grey in the final-torque view, green in the view of all steps
    struct Case { int view; bool selected; Spot spot; QColor box; };
    const Case cases[] = {
        {0, false, Spot::Grey, QColor(0x80, 0x80, 0x80)},
        {0, true, Spot::PaleGrey, QColor(0x80, 0x80, 0x80)},
        {-2, false, Spot::Green, QColor(0x00, 0xFF, 0x00)},
        {-2, true, Spot::DarkGreen, QColor(0x00, 0xFF, 0x00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << (c.selected ? " selected" : ""));
        const QImage bitmap = painter.paint(MarkerPainter::look(record, c.view, c.selected), 30);
        ASSERT_EQ(bitmap.size(), QSize(30, 30));
        // The corners lie outside the round spot: transparent.
        for (const QPoint corner : {QPoint(0, 0), QPoint(29, 0), QPoint(0, 29), QPoint(29, 29)})
            EXPECT_EQ(MarkerPixels::spotAt(bitmap, corner), Spot::Transparent);
        EXPECT_STREQ(MarkerPixels::name(MarkerPixels::spotOf(bitmap)), MarkerPixels::name(c.spot));
        const auto [first, last] = MarkerPixels::boxRun(bitmap, c.box);
        ASSERT_GT(first, 0);
        EXPECT_LT(last, 29);
        EXPECT_LE(qAbs(first - (29 - last)), 1) << "the box is not centred";
        EXPECT_GE(last - first, 6) << "the box is narrower than two characters";
        EXPECT_GT(MarkerPixels::darkPixels(bitmap, first, last), 10);
    }
    // Made once: the same look gives the same bitmap, another look another one.
    const QImage bitmap = painter.paint(MarkerPainter::look(record, 0, false), 30);
    EXPECT_EQ(painter.paint(MarkerPainter::look(record, 0, false), 30).cacheKey(), bitmap.cacheKey());
    EXPECT_NE(painter.paint(MarkerPainter::look(record, -2, false), 30), bitmap);

    // The selected green spot is the built dark green disc.
    EXPECT_EQ(painter.selectedSpotImage().size(), QSize(50, 50));
    EXPECT_EQ(QColor(painter.selectedSpotImage().pixel(25, 25)), MarkerPainter::darkGreen);
}

TEST(BoltRecord, ANewRecordCarriesEveryConfiguredPropertyEmpty)
{
    ProgramSettings settings;
    settings.taskPropertyNames = {{QStringLiteral("schraube"), 1}, {QStringLiteral("torque limit"), 3}};
    settings.actionPropertyNames = {{QStringLiteral("hinweis"), 1}};
    const tSST record(settings);
    EXPECT_EQ(record.bolt, 0);
    EXPECT_EQ(record.name, QStringLiteral("0"));
    EXPECT_EQ(record.sizeDivisor, 20);
    EXPECT_EQ(record.taskProperties.keys(), (QStringList{QStringLiteral("schraube"), QStringLiteral("torque limit")}));
    EXPECT_EQ(record.actionProperties.keys(), (QList<int>{-1, 0, 1}));
    for (const PropertyMap& stage : record.actionProperties)
        EXPECT_EQ(stage.value(QStringLiteral("hinweis"), QStringLiteral("x")), QString());
}
