/*
 * Tests the picture helpers. pictureTargetRect fits a source size into 800x600, keeping its aspect
 * and centring it. LoadPictureFile renders a file onto a grey 800x600 RGB16 canvas, or else
 * returns a null image and an error text that begins with the path. mosaicColumns and mosaicCell
 * lay members out on a grid, and composeMosaic draws tiles into those cells. File tests write
 * their inputs into a QTemporaryDir, and parameterised suites take their size cases from lists
 * that PrintTo names.
 */
#include "pictures/PictureGeometry.h"
#include "pictures/Placeholders.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct FitCase {
    int width;
    int height;
    QRect target;
};

// The case as the test list names it.
inline void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class PictureTarget : public ::testing::TestWithParam<FitCase> {};

// Compares only red, green and blue, each within the tolerance, and ignores alpha; the callers use
// 8 by default and up to 24 for pixels that went through compression or scaling.
bool near(QRgb a, QRgb b, int tolerance = 8)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Mid-grey, the canvas colour that the standard-size test paints with 128, 128, 128.
const QRgb grey = qRgb(128, 128, 128);
const QRgb red = qRgb(255, 0, 0);

} // namespace

TEST_P(PictureTarget, RectangleOfTheStretchedPicture)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(pictureTargetRect(c.width, c.height), c.target);
}

// Each size is scaled to fill 800 or 600, whichever it reaches first, and centred. For example,
// 3000x100 gives 800 * 100 / 3000 = 26.67, truncated to 26 high at y = (600 - 26) / 2 = 287.
// 1x1000 is 0.6 wide, which truncates to 0 at x = 400, and a zero or negative side gives an empty
// QRect.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureTarget,
    ::testing::Values(
        FitCase{400, 400, QRect(100, 0, 600, 600)}, // square: fills the height
        FitCase{1600, 900, QRect(0, 75, 800, 450)}, // wide: fills the width
        FitCase{400, 300, QRect(0, 0, 800, 600)},   // exactly 4:3 fills the width
        FitCase{800, 600, QRect(0, 0, 800, 600)},
        FitCase{300, 900, QRect(300, 0, 200, 600)}, // tall
        FitCase{3000, 100, QRect(0, 287, 800, 26)}, // 26.67 high, truncated
        FitCase{401, 300, QRect(0, 1, 800, 598)},   // just below 4:3: 598.5 high, truncated
        FitCase{399, 300, QRect(1, 0, 798, 600)},   // just above 4:3: fills the height
        FitCase{301, 400, QRect(174, 0, 452, 600)}, // 451.5 wide: x0 = 349 div 2, runs to 800 - x0
        FitCase{1, 1000, QRect(400, 0, 0, 600)},
        FitCase{0, 10, QRect()},
        FitCase{10, -1, QRect()}));

namespace {

struct FileCase {
    int width;
    int height;
    const char* suffix;
    const char* format;
};

// The case as the test list names it.
inline void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " " << c.suffix;
}

class LoadPicture : public ::testing::TestWithParam<FileCase> {};

} // namespace

// A solid red picture is saved, loaded and checked for the canvas size and format, red inside its
// target and grey in the bars.
TEST_P(LoadPicture, GreyBackgroundAndThePictureInItsRectangle)
{
    const FileCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("picture") + QString::fromLatin1(c.suffix));
    QImage source(c.width, c.height, QImage::Format_RGB32);
    source.fill(red);
    ASSERT_TRUE(source.save(path, c.format, 100));

    // The error starts non-empty, so the check below shows that a successful load clears it.
    QString error = QStringLiteral("old");
    const QImage picture = LoadPictureFile(path, &error);
    ASSERT_FALSE(picture.isNull()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(picture.size(), QSize(800, 600));
    EXPECT_EQ(picture.format(), QImage::Format_RGB16);

    // The same function that places the picture gives the rectangle to probe.
    const QRect target = pictureTargetRect(c.width, c.height);
    // Inside, one pixel in from each edge (smoothing blends the outermost pixels).
    for (const QPoint p : {target.center(), target.topLeft() + QPoint(1, 1),
                           target.bottomRight() - QPoint(1, 1)})
        EXPECT_TRUE(near(picture.pixel(p), red, 24)) << p.x() << "," << p.y();
    // Outside: the grey bars.
    if (target.left() > 0) {
        EXPECT_TRUE(near(picture.pixel(target.left() - 2, 300), grey));
        EXPECT_TRUE(near(picture.pixel(target.right() + 2, 300), grey));
        EXPECT_TRUE(near(picture.pixel(0, 0), grey));
    }
    // For 1600x900 the target runs from y 75 to 524, so rows 73 and 526 are probed.
    if (target.top() > 0) {
        EXPECT_TRUE(near(picture.pixel(400, target.top() - 2), grey));
        EXPECT_TRUE(near(picture.pixel(400, target.bottom() + 2), grey));
        EXPECT_TRUE(near(picture.pixel(799, 599), grey));
    }
}

// The suffixes vary in case and spelling (".JPG", ".jpeg"), and save is given the format
// explicitly.
INSTANTIATE_TEST_SUITE_P(Files, LoadPicture,
                         ::testing::Values(FileCase{400, 400, ".png", "PNG"},
                                           FileCase{1600, 900, ".bmp", "BMP"},
                                           FileCase{400, 300, ".png", "PNG"},
                                           FileCase{300, 900, ".jpg", "JPEG"},
                                           FileCase{3000, 100, ".JPG", "JPEG"},
                                           FileCase{200, 120, ".jpeg", "JPEG"}));

// A picture of exactly the standard size is the canvas itself: every pixel as drawn onto the
// grey canvas, also where it is partly transparent (then blended with the grey).
TEST(LoadPictureFile, APictureOfTheStandardSizeGivesThePixelsItWouldBeDrawnWith)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The ARGB32 pass sets alpha to (x + y) & 0xff, so partly transparent pixels must be blended
    // with the grey exactly as QPainter blends them.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(int(format));
        QImage source(800, 600, format);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                source.setPixel(x, y, qRgba((x * 7 + y) & 0xff, (x * 3 ^ y) & 0xff, (y * 5) & 0xff, format == QImage::Format_ARGB32 ? (x + y) & 0xff : 0xff));
        const QString path = dir.filePath(QStringLiteral("standard%1.png").arg(int(format)));
        ASSERT_TRUE(source.save(path, "PNG"));

        // The expected image is the reloaded file drawn onto grey with QPainter and converted to
        // RGB16; every pixel must match.
        QImage expected(800, 600, QImage::Format_RGB32);
        expected.fill(QColor(128, 128, 128));
        QPainter painter(&expected);
        painter.drawImage(QRect(0, 0, 800, 600), QImage(path));
        painter.end();
        // A null error pointer is accepted on success.
        const QImage picture = LoadPictureFile(path, nullptr);
        EXPECT_EQ(picture, expected.convertToFormat(QImage::Format_RGB16));
    }
}

TEST(LoadPictureFile, UnreadableFilesGiveNothingAndAnErrorStartingWithThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("garbage.png"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no picture at all");
    }
    // A ".jpg" file is read as JPEG, whatever it holds.
    const QString pngAsJpg = dir.filePath(QStringLiteral("photo.jpg"));
    QImage png(10, 10, QImage::Format_RGB32);
    png.fill(Qt::blue);
    ASSERT_TRUE(png.save(pngAsJpg, "PNG"));

    for (const QString& path : {dir.filePath(QStringLiteral("missing.bmp")), garbage, pngAsJpg}) {
        QString error;
        EXPECT_TRUE(LoadPictureFile(path, &error).isNull()) << path.toStdString();
        EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
        // The error must be longer than the path, so text follows it.
        EXPECT_GT(error.size(), path.size()) << "the reader's text follows the path";
    }
    // A null error pointer is accepted on failure too.
    EXPECT_TRUE(LoadPictureFile(garbage, nullptr).isNull());
}

TEST(MosaicGeometry, ColumnsAreTheCeilingOfTheSquareRoot)
{
    const struct {
        int members;
        int columns;
    } cases[] = {{0, 0}, {-3, 0}, {1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {16, 4}, {17, 5},
                 {9999, 100}, {10000, 100}, {10001, 101}, {1 << 30, 1 << 15}, {(1 << 30) + 1, (1 << 15) + 1}};
    // For example, 10 members need ceil(3.16) = 4 columns, while 1 << 30 is exactly 32768 squared
    // and 1 more needs 32769; zero and negative counts give 0.
    for (const auto& c : cases)
        EXPECT_EQ(mosaicColumns(c.members), c.columns) << c.members;
}

// Cells are 800 / columns wide and 600 / columns high, and SEQ is 1-based and row-major: column
// (SEQ - 1) % columns, row (SEQ - 1) / columns.
TEST(MosaicGeometry, CellOfAMember)
{
    const struct {
        int seq;
        int columns;
        QRect cell;
    } cases[] = {
        {1, 1, QRect(0, 0, 800, 600)},
        {1, 2, QRect(0, 0, 400, 300)},
        {4, 2, QRect(400, 300, 400, 300)},
        {4, 3, QRect(0, 200, 266, 200)}, // 5 members: SEQ 4 at (0, 200)
        {3, 3, QRect(533, 0, 266, 200)},
        {5, 3, QRect(266, 200, 266, 200)},
        {6, 4, QRect(200, 150, 200, 150)},
        {10, 4, QRect(200, 300, 200, 150)},
        {6, 7, QRect(571, 0, 114, 85)},   // multiplication before the division: not 570
        {22, 7, QRect(0, 257, 114, 85)},  // not 255
    };
    for (const auto& c : cases)
        EXPECT_EQ(mosaicCell(c.seq, c.columns), c.cell) << c.seq << " of " << c.columns;
    // Zero columns give an empty cell.
    EXPECT_EQ(mosaicCell(1, 0), QRect());
    // A damaged SEQ gives a cell off the picture, without overflow.
    EXPECT_FALSE(mosaicCell(std::numeric_limits<int>::max(), 3).intersects(QRect(0, 0, 800, 600)));
    EXPECT_FALSE(mosaicCell(std::numeric_limits<int>::min(), 3).intersects(QRect(0, 0, 800, 600)));
}

// Five tiles give mosaicColumns(5) = 3, so each colour is probed in mosaicCell(SEQ, 3).
TEST(ComposeMosaic, EachMemberIsDrawnIntoItsCell)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    QList<MosaicTile> tiles;
    for (int i = 0; i < 5; ++i) {
        QImage picture(800, 600, QImage::Format_RGB16);
        picture.fill(colours[i]);
        tiles.append({i + 1, picture});
    }
    const QImage mosaic = composeMosaic(tiles);
    ASSERT_EQ(mosaic.size(), QSize(800, 600));
    EXPECT_EQ(mosaic.format(), QImage::Format_RGB16);
    for (int i = 0; i < 5; ++i) {
        const QRect cell = mosaicCell(i + 1, 3);
        for (const QPoint p : {cell.center(), cell.topLeft() + QPoint(1, 1), cell.bottomRight() - QPoint(1, 1)})
            EXPECT_TRUE(near(mosaic.pixel(p), colours[i].rgb(), 16)) << "SEQ " << i + 1;
    }
    // Cells 6 to 9 stay background, as does the strip right of the 266-pixel columns.
    const QRgb background = mosaic.pixel(mosaicCell(9, 3).center());
    // The background is only required to be light, not a fixed colour.
    EXPECT_GT(qGray(background), 200);
    EXPECT_EQ(mosaic.pixel(mosaicCell(6, 3).center()), background);
    EXPECT_EQ(mosaic.pixel(799, 100), background);
}

TEST(ComposeMosaic, OneMemberFillsThePictureAndTilesWithoutPictureStayEmpty)
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // One member gives one column, so the 200x150 picture is scaled over the whole 800x600 and its
    // corners are blue.
    const QImage single = composeMosaic({{1, picture}});
    EXPECT_TRUE(near(single.pixel(1, 1), qRgb(0, 0, 255)));
    EXPECT_TRUE(near(single.pixel(798, 598), qRgb(0, 0, 255)));

    // Four members give two columns of 400x300 cells. Member 2 has a null image, so its cell,
    // which holds (600, 150), stays background, while (200, 150) lies in member 1's cell.
    const QImage withGap = composeMosaic({{1, picture}, {2, QImage()}, {3, picture}, {4, picture}});
    EXPECT_TRUE(near(withGap.pixel(200, 150), qRgb(0, 0, 255)));
    EXPECT_GT(qGray(withGap.pixel(600, 150)), 200);
}

TEST(ComposeMosaic, NoMembersGiveTheEmptyGroupPlaceholder)
{
    EXPECT_EQ(composeMosaic({}), placeholder("EMPTYGROUP"));
}
