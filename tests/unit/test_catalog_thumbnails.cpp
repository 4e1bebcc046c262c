/*
 * Checks how part pictures are written to the database and how a group's picture is composed from
 * its members. Pictures are put in the thumbnail cache, stored with StoreThumbnail and read back
 * by decoding the THUMBNAIL column with Bmp16; because the stored colours are only 16 bits wide,
 * pixels are compared with near. The mosaic layout is checked by itself in a table of cases, and
 * ComposeTest builds a five-member group for ComposeGroupThumbnail.
 */
#include "CatalogFixture.h"

#include "pictures/Bmp16.h"
#include "pictures/PictureGeometry.h"
#include "pictures/Placeholders.h"
#include "pictures/ThumbnailCache.h"

namespace {

QImage solid(QColor colour)
{
    // 80 x 60 in one colour, so any pixel names the colour expected after a round trip through the
    // database.
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour of a pixel in a 16-bit picture, compared with some tolerance.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

class ThumbnailTest : public CatalogTest
{
protected:
    QImage storedPicture(int part)
    {
        return Bmp16::decode(column(QStringLiteral("select THUMBNAIL from PART where PART = ?"), {part}).value(0).toByteArray());
    }
};

TEST_F(ThumbnailTest, StoreThumbnailWritesTheCachedPictureAndTheState)
{
    addPart(7, QStringLiteral("Job"));
    // Set to -1 first, so the 1 read afterwards can only come from the state argument of
    // StoreThumbnail.
    exec(QStringLiteral("update PART set IMAGE_CRC = -1 where PART = 7"));
    db->thumbnailCache().setPicture(7, solid(QColor(0, 0, 255)));
    db->setDatabaseModified(false);
    ASSERT_TRUE(db->StoreThumbnail(7, 1));
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(scalar(QStringLiteral("select IMAGE_CRC from PART where PART = 7")), 1);
    const QImage stored = storedPicture(7);
    ASSERT_EQ(stored.size(), QSize(80, 60));
    EXPECT_TRUE(near(stored.pixelColor(40, 30), QColor(0, 0, 255)));
    // Marked stored: dropping it from memory and reading it again gives the same picture.
    db->thumbnailCache().remove(7);
    EXPECT_TRUE(near(db->thumbnailCache().picture(7).pixelColor(5, 5), QColor(0, 0, 255)));
}

// One case: member count, the column count mosaicColumns must give for it, a 1-based SEQ and the
// top-left corner of its cell.
struct MosaicCase
{
    int members;
    int columns;
    int seq;
    QPoint topLeft;
};

// The case as the test list names it.
inline void PrintTo(const MosaicCase& c, std::ostream* os)
{
    *os << "members " << c.members << ", columns " << c.columns << ", seq " << c.seq;
}

class GroupMosaicCells : public ::testing::TestWithParam<MosaicCase> {};

// The grid has as many rows as columns over 800 x 600: for 5 members and 3 columns, SEQ 5 is
// column (5-1)%3 = 1 and row (5-1)/3 = 1, so it starts at 800*1/3 = 266, 600*1/3 = 200 in a cell
// of 266 x 200.
TEST_P(GroupMosaicCells, CellsFollowTheFormula)
{
    const MosaicCase c = GetParam();
    EXPECT_EQ(mosaicColumns(c.members), c.columns);
    const QRect cell = mosaicCell(c.seq, c.columns);
    EXPECT_EQ(cell.topLeft(), c.topLeft);
    EXPECT_EQ(cell.size(), QSize(800 / c.columns, 600 / c.columns));
    EXPECT_EQ(cell.left(), 800 * ((c.seq - 1) % c.columns) / c.columns);
    EXPECT_EQ(cell.top(), 600 * ((c.seq - 1) / c.columns) / c.columns);
}

// The column counts in the table are the smallest whose square holds the members: 1 gives 1, 4
// gives 2, 5 gives 3, 10 gives 4.
INSTANTIATE_TEST_SUITE_P(Table, GroupMosaicCells, ::testing::Values(
    MosaicCase{5, 3, 4, {0, 200}},
    MosaicCase{5, 3, 1, {0, 0}},
    MosaicCase{5, 3, 5, {266, 200}},
    MosaicCase{5, 3, 3, {533, 0}},
    MosaicCase{1, 1, 1, {0, 0}},
    MosaicCase{4, 2, 4, {400, 300}},
    MosaicCase{10, 4, 10, {200, 300}}));

// Group 1 with five members: jobs 11..14 in distinct colours at SEQ 1..4, group 15 at SEQ 5.
class ComposeTest : public ThumbnailTest
{
protected:
    void SetUp() override
    {
        ThumbnailTest::SetUp();
        addPart(1, QStringLiteral("Group"), 0);
        addLink(0, 1, 1, 1);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        for (int k = 0; k < 4; ++k) {
            addPart(11 + k, QStringLiteral("Job%1").arg(k + 1));
            addLink(1, 11 + k, k + 1);
            db->thumbnailCache().setPicture(11 + k, solid(colours[k]));
            db->StoreThumbnail(11 + k, 0);
        }
        addPart(15, QStringLiteral("Sub"), 0);
        addLink(1, 15, 5);
        // Putting group 1 at the front of partsLevels makes it the level OpenCurrentLevel opens,
        // which must list all five members.
        db->partsLevels.push_front({1, QStringLiteral("Group")});
        ASSERT_EQ(db->OpenCurrentLevel(), 5);
        prompt.clear();
    }
};

TEST_F(ComposeTest, FiveMembersGiveAThreeByThreeMosaicStoredInTheDatabase)
{
    RowSet& level = db->qryPart();
    ASSERT_TRUE(db->LocatePart(13));
    const int position = level.currentRow();
    // Set to -1 first, so the 0 read below shows ComposeGroupThumbnail stored the state.
    exec(QStringLiteral("update PART set IMAGE_CRC = -1 where PART = 1"));

    db->ComposeGroupThumbnail(1, level);

    // Composing must leave the level's current row where LocatePart put it and its controls
    // enabled.
    EXPECT_EQ(level.currentRow(), position);
    EXPECT_FALSE(level.controlsDisabled());
    EXPECT_EQ(scalar(QStringLiteral("select IMAGE_CRC from PART where PART = 1")), 0);
    const QImage mosaic = storedPicture(1);
    ASSERT_EQ(mosaic.size(), QSize(800, 600));
    // Cells of 266 x 200: SEQ 1 at (0,0), 2 at (266,0), 3 at (533,0), 4 at (0,200).
    EXPECT_TRUE(near(mosaic.pixelColor(10, 10), Qt::red));
    EXPECT_TRUE(near(mosaic.pixelColor(265, 199), Qt::red));
    EXPECT_TRUE(near(mosaic.pixelColor(267, 10), Qt::green));
    EXPECT_TRUE(near(mosaic.pixelColor(534, 199), Qt::blue));
    EXPECT_TRUE(near(mosaic.pixelColor(0, 200), Qt::yellow));
    EXPECT_TRUE(near(mosaic.pixelColor(265, 399), Qt::yellow));
    // (0,199) is the red cell's last line and (266,200) the group cell's first pixel, so the
    // yellow cell spans exactly x 0..265 from y 200.
    EXPECT_FALSE(near(mosaic.pixelColor(0, 199), Qt::yellow));
    EXPECT_FALSE(near(mosaic.pixelColor(266, 200), Qt::yellow));
    // SEQ 5 is a group: the FULLBAUGRUPPE picture stretched into (266,200)-(531,399).
    const QImage group = placeholder("FULLBAUGRUPPE").scaled(266, 200);
    EXPECT_TRUE(near(mosaic.pixelColor(266 + 133, 200 + 100), group.pixelColor(133, 100)));
    // The last row of cells stays empty.
    EXPECT_EQ(mosaic.pixelColor(100, 500), mosaic.pixelColor(700, 500));
    EXPECT_TRUE(errors().isEmpty());
}

// With the SEQPART links deleted the level is empty, and the stored picture is the EMPTYGROUP
// placeholder at its own size rather than an 800 x 600 mosaic.
TEST_F(ComposeTest, AGroupWithoutMembersGetsTheEmptyGroupPicture)
{
    exec(QStringLiteral("delete from SEQPART where ROOT = 1"));
    ASSERT_EQ(db->OpenCurrentLevel(), 0);
    db->ComposeGroupThumbnail(1, db->qryPart());
    const QImage stored = storedPicture(1);
    const QImage expected = placeholder("EMPTYGROUP");
    ASSERT_EQ(stored.size(), expected.size());
    EXPECT_TRUE(near(stored.pixelColor(100, 75), expected.pixelColor(100, 75)));
}

TEST_F(ComposeTest, GroupZeroIsLeftAlone)
{
    db->setDatabaseModified(false);
    db->ComposeGroupThumbnail(0, db->qryPart());
    // Group 0 writes nothing and caches nothing.
    EXPECT_FALSE(db->databaseModified());
    EXPECT_FALSE(db->thumbnailCache().contains(0));
}
