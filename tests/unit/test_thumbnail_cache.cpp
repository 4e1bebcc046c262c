/*
 * Tests ThumbnailCache, which returns one picture per part number and reads it through a loader
 * only when it is asked for and not already held. Loaded pictures are held until a byte limit
 * pushes out the least recently used ones. The fixture's loader serves rows from a map, counts
 * reads per part and throws for one chosen part. Rows whose bytes do not decode, or have no bytes,
 * become a 200 x 150 placeholder chosen by node; placeholders are held but do not push pictures
 * out. Pictures given by setPicture stay pinned until markStored; the tests also cover
 * copyPicture, remove, clear and a failure callback.
 */
#include "pictures/Bmp16.h"
#include "pictures/Placeholders.h"
#include "pictures/ThumbnailCache.h"

#include <QMap>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The default size of 800 x 600 at 16 bits matches pictureBytes.
QImage solid(const QColor& colour, int width = 800, int height = 600)
{
    QImage image(width, height, QImage::Format_RGB16);
    image.fill(colour);
    return image;
}

// One 800 x 600 16-bit picture as the cache holds it.
constexpr qint64 pictureBytes = 800 * 600 * 2;

// The cache's input: what "select NODE, THUMBNAIL from PART where PART = ?" would give,
// kept in a map, with a count of the reads.
class ThumbnailCacheTest : public ::testing::Test {
protected:
    // Fills every field of the row the loader returns for this part: true, the node, the bytes and
    // an empty error.
    void store(int part, int node, const QByteArray& bytes) { rows[part] = {true, node, bytes, QString()}; }
    // Uses node 1, so a row like this with no bytes would show the part placeholder.
    void storePicture(int part, const QColor& colour) { store(part, 1, Bmp16::encode(solid(colour))); }

    ThumbnailCache::Loader loader()
    {
        return [this](int part) {
            // The read is counted before any throw, so a failed read counts too; the loader-error
            // test relies on this when it expects two reads.
            ++reads[part];
            if (failingPart == part)
                throw std::runtime_error("connection lost");
            // QMap::value gives a default-constructed row for a part that was never stored.
            return rows.value(part);
        };
    }

    ThumbnailCache makeCache(qint64 limit = ThumbnailCache::DefaultByteLimit)
    {
        return ThumbnailCache(loader(), limit);
    }

    static QRgb centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

    QMap<int, StoredThumbnail> rows;
    QMap<int, int> reads;
    // -1 matches no part used here, so no read fails until a test sets this.
    int failingPart = -1;
};

} // namespace

TEST_F(ThumbnailCacheTest, PicturesAreReadOnlyWhenAskedForAndOnceWhileHeld)
{
    storePicture(1, Qt::red);
    storePicture(2, Qt::blue);
    ThumbnailCache cache = makeCache();
    // Creating the cache reads nothing.
    EXPECT_TRUE(reads.isEmpty());
    EXPECT_FALSE(cache.contains(1));

    EXPECT_EQ(centre(cache.picture(1)), qRgb(255, 0, 0));
    EXPECT_EQ(centre(cache.picture(1)), qRgb(255, 0, 0));
    EXPECT_EQ(reads.value(1), 1);
    EXPECT_EQ(reads.value(2), 0);
    EXPECT_TRUE(cache.contains(1));
    EXPECT_FALSE(cache.contains(2));
    EXPECT_EQ(cache.picture(1).size(), QSize(800, 600));
}

TEST_F(ThumbnailCacheTest, LeastRecentlyUsedPicturesAreDroppedBeyondTheBoundAndReadAgain)
{
    for (int part = 1; part <= 4; ++part)
        storePicture(part, QColor::fromHsv(part * 60, 255, 255));
    // The limit is 2.5 pictures: two fit, and a third pushes out the least recently used one.
    ThumbnailCache cache = makeCache(pictureBytes * 5 / 2); // room for two pictures

    cache.picture(1);
    cache.picture(2);
    cache.picture(1); // 2 is now the least recently used
    cache.picture(3);
    EXPECT_TRUE(cache.contains(1));
    EXPECT_FALSE(cache.contains(2));
    EXPECT_TRUE(cache.contains(3));

    // At this point 1 and 3 are held, with 1 used before 3, so reading 2 again pushes out 1.
    const QImage again = cache.picture(2);
    EXPECT_EQ(reads.value(2), 2);
    // The expected colour also goes through a fresh 16-bit image, so both sides are compared in
    // the same format.
    EXPECT_EQ(centre(again), solid(QColor::fromHsv(120, 255, 255)).pixel(0, 0));
    EXPECT_FALSE(cache.contains(1));
    EXPECT_EQ(reads.value(1), 1);
}

TEST_F(ThumbnailCacheTest, APictureLargerThanTheBoundIsStillKeptWhileItIsTheLastOne)
{
    storePicture(1, Qt::red);
    // 1000 bytes is far below one picture's 960000, yet the second call still reads nothing.
    ThumbnailCache cache = makeCache(1000);
    cache.picture(1);
    cache.picture(1);
    EXPECT_EQ(reads.value(1), 1);
}

TEST_F(ThumbnailCacheTest, EntriesWithoutAUsablePictureShowThePlaceholderOfTheirKind)
{
    const QByteArray good = Bmp16::encode(solid(Qt::red, 8, 6));
    const struct {
        const char* what;
        int node;
        QByteArray bytes;
        const char* placeholder;
    } cases[] = {
        {"job without picture", 1, {}, "EMPTYPART"},
        {"job with another node value", 7, {}, "EMPTYPART"},
        {"group without picture", 0, {}, "EMPTYGROUP"},
        {"job with damaged bytes", 1, QByteArray("BM\x01\x02garbage", 11), "EMPTYPART"},
        {"group with a truncated file", 0, good.left(good.size() / 2), "EMPTYGROUP"},
        {"job with a PNG instead of a BMP", 1, QByteArray("\x89PNG\r\n\x1a\n", 8), "EMPTYPART"},
    };
    // Each case gets a new part number and a fresh cache, so no case sees another's entries.
    int part = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store(++part, c.node, c.bytes);
        ThumbnailCache cache = makeCache();
        const QImage image = cache.picture(part);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image, placeholder(c.placeholder));
        EXPECT_EQ(image.size(), QSize(200, 150));
        cache.picture(part);
        EXPECT_EQ(reads.value(part), 1) << "a placeholder is held like a picture";
    }
}

TEST_F(ThumbnailCacheTest, UnknownEntryHasNoPicture)
{
    ThumbnailCache cache = makeCache();
    EXPECT_TRUE(cache.picture(42).isNull());
    EXPECT_FALSE(cache.contains(42));
    // A default-constructed cache has no loader and gives a null image.
    EXPECT_TRUE(ThumbnailCache().picture(1).isNull()) << "without a loader";
}

TEST_F(ThumbnailCacheTest, PlaceholdersDoNotPushPicturesOut)
{
    storePicture(1, Qt::red);
    // part % 2 alternates nodes 0 and 1, so both placeholder kinds are held, each with no bytes.
    for (int part = 2; part <= 60; ++part)
        store(part, part % 2, {});
    // The limit leaves room for one and a half pictures; 59 placeholders would push out picture 1
    // if they counted against it.
    ThumbnailCache cache = makeCache(pictureBytes * 3 / 2);
    cache.picture(1);
    for (int part = 2; part <= 60; ++part)
        cache.picture(part);
    cache.picture(1);
    EXPECT_EQ(reads.value(1), 1);
}

TEST_F(ThumbnailCacheTest, SetPicturesArePinnedUntilStored)
{
    storePicture(10, Qt::blue); // what the database holds before the new picture is written
    for (int part = 1; part <= 5; ++part)
        storePicture(part, Qt::gray);
    ThumbnailCache cache = makeCache(pictureBytes * 3 / 2); // room for one picture

    // setPicture holds part 10 without reading it and keeps it through five loads that each
    // overflow the one-picture limit.
    cache.setPicture(10, solid(Qt::red));
    for (int part = 1; part <= 5; ++part)
        cache.picture(part);
    EXPECT_TRUE(cache.contains(10));
    EXPECT_EQ(centre(cache.picture(10)), qRgb(255, 0, 0));
    EXPECT_EQ(reads.value(10), 0);

    // Once written, it is an ordinary picture that may be dropped and read again.
    rows[10].bytes = Bmp16::encode(cache.picture(10));
    // From here on, part 10 is ordinary, and loading 1 and then 2 pushes it out.
    cache.markStored(10);
    cache.picture(1);
    cache.picture(2);
    EXPECT_FALSE(cache.contains(10));
    EXPECT_EQ(centre(cache.picture(10)), qRgb(255, 0, 0));
    EXPECT_EQ(reads.value(10), 1);
}

TEST_F(ThumbnailCacheTest, SetPictureReplacesAHeldPicture)
{
    storePicture(1, Qt::red);
    ThumbnailCache cache = makeCache(pictureBytes * 3 / 2);
    cache.picture(1);
    // Replaces the held red picture without any read.
    cache.setPicture(1, solid(Qt::green));
    EXPECT_EQ(centre(cache.picture(1)), qRgb(0, 255, 0));
    EXPECT_EQ(reads.value(1), 1);
    // The replaced entry no longer counts as a loaded picture: loading others keeps it.
    storePicture(2, Qt::blue);
    storePicture(3, Qt::blue);
    cache.picture(2);
    cache.picture(3);
    EXPECT_EQ(centre(cache.picture(1)), qRgb(0, 255, 0));
}

TEST_F(ThumbnailCacheTest, MarkStoredOfAnOrdinaryOrUnknownEntryChangesNothing)
{
    storePicture(1, Qt::red);
    ThumbnailCache cache = makeCache();
    cache.picture(1);
    // markStored on a loaded, unpinned picture and on a part never seen leaves both as they were.
    cache.markStored(1);
    cache.markStored(99);
    EXPECT_TRUE(cache.contains(1));
    EXPECT_FALSE(cache.contains(99));
    cache.picture(1);
    EXPECT_EQ(reads.value(1), 1);
}

TEST_F(ThumbnailCacheTest, CopyGivesTheNewEntryItsOwnPinnedPicture)
{
    storePicture(1, Qt::red);
    store(20, 1, {}); // the copied row, whatever the database procedure put into it
    for (int part = 2; part <= 4; ++part)
        storePicture(part, Qt::gray);
    ThumbnailCache cache = makeCache(pictureBytes * 3 / 2);

    // The source is read once through the loader; part 20 gets its own pinned picture, and row 20
    // is never read.
    cache.copyPicture(1, 20);
    EXPECT_EQ(reads.value(1), 1);
    EXPECT_EQ(cache.picture(20), cache.picture(1));
    for (int part = 2; part <= 4; ++part)
        cache.picture(part);
    EXPECT_EQ(centre(cache.picture(20)), qRgb(255, 0, 0));
    EXPECT_EQ(reads.value(20), 0);

    // Replacing the source afterwards leaves the copy red, so the copy does not follow its source.
    cache.setPicture(1, solid(Qt::green));
    EXPECT_EQ(centre(cache.picture(20)), qRgb(255, 0, 0));
}

TEST_F(ThumbnailCacheTest, CopyOfAPinnedPictureAndOfAnUnknownEntry)
{
    ThumbnailCache cache = makeCache();
    cache.setPicture(5, solid(Qt::yellow));
    // Copying from a pinned source needs no read of either part.
    cache.copyPicture(5, 6);
    EXPECT_EQ(centre(cache.picture(6)), qRgb(255, 255, 0));
    EXPECT_EQ(reads.value(6), 0);

    // Part 77 has no row, so there is nothing to copy and nothing is held for 78.
    cache.copyPicture(77, 78);
    EXPECT_FALSE(cache.contains(78));
}

TEST_F(ThumbnailCacheTest, RemoveForgetsAPinnedPicture)
{
    storePicture(1, Qt::red);
    ThumbnailCache cache = makeCache();
    cache.setPicture(1, solid(Qt::green));
    // remove drops even a pinned picture, so the next call reads the stored red one; removing a
    // part never seen is allowed.
    cache.remove(1);
    EXPECT_FALSE(cache.contains(1));
    EXPECT_EQ(centre(cache.picture(1)), qRgb(255, 0, 0));
    cache.remove(12345);
}

TEST_F(ThumbnailCacheTest, ClearForgetsEverything)
{
    storePicture(1, Qt::red);
    store(2, 0, {});
    ThumbnailCache cache = makeCache();
    cache.picture(1);
    cache.picture(2);
    cache.setPicture(3, solid(Qt::green));
    // clear also drops the pinned picture 3, which has no row, so asking for it afterwards gives
    // null.
    cache.clear();
    EXPECT_FALSE(cache.contains(1));
    EXPECT_FALSE(cache.contains(2));
    EXPECT_FALSE(cache.contains(3));
    EXPECT_TRUE(cache.picture(3).isNull());
    cache.picture(1);
    EXPECT_EQ(reads.value(1), 2);
}

TEST_F(ThumbnailCacheTest, ALoaderErrorReachesTheCallerAndLeavesNothingBehind)
{
    storePicture(1, Qt::red);
    ThumbnailCache cache = makeCache();
    failingPart = 1;
    // The loader's exception passes through picture and nothing is held, so the next call reads
    // the row again.
    EXPECT_THROW(cache.picture(1), std::runtime_error);
    EXPECT_FALSE(cache.contains(1));
    failingPart = -1;
    EXPECT_EQ(centre(cache.picture(1)), qRgb(255, 0, 0));
    EXPECT_EQ(reads.value(1), 2);
}

// What cannot be shown is told: a row that could not be read (with the loader's reason) and
// stored bytes that are no picture (without one); an entry without a picture is not.
TEST_F(ThumbnailCacheTest, StoredPicturesThatCannotBeUsedAreReported)
{
    // Four rows: bytes that are no picture, a group with no bytes, a good picture, and a row that
    // carries only a loader error.
    store(1, 1, QByteArrayLiteral("no picture"));
    store(2, 0, QByteArray());
    storePicture(3, Qt::green);
    rows[4].error = QStringLiteral("blob unreadable");
    ThumbnailCache cache = makeCache();
    QStringList reported;
    // The callback gets the part and the loader's error text, which is empty when the bytes merely
    // failed to decode.
    cache.setFailureReport([&reported](int part, const QString& error) {
        reported << QStringLiteral("%1:%2").arg(part).arg(error);
    });
    EXPECT_EQ(cache.picture(1), placeholderForNode(1));
    EXPECT_EQ(cache.picture(2), placeholderForNode(0));
    EXPECT_EQ(centre(cache.picture(3)), qRgb(0, 255, 0));
    // The row with an error gives a null image, not a placeholder.
    EXPECT_TRUE(cache.picture(4).isNull());
    EXPECT_EQ(reported, (QStringList{QStringLiteral("1:"), QStringLiteral("4:blob unreadable")}));
    cache.picture(1); // held: not read, not told again
    EXPECT_EQ(reported.size(), 2);
}
