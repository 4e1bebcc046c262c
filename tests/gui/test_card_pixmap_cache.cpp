// The card pictures as drawn: read and scaled once per entry and cell size.
#include "catalog/ui/CardPixmapCache.h"

#include <QHash>
#include <gtest/gtest.h>
#include <stdexcept>

// The reader counts reads per part. Part 13 throws, part 0 gives a null image, part 1 a red 800 by
// 600 picture and every other part a blue one.
TEST(CardPixmapCache, ReadsAndScalesOncePerEntryAndSize)
{
    QHash<int, int> reads;
    CardPixmapCache cache([&reads](int part) {
        ++reads[part];
        if (part == 13)
            throw std::runtime_error("unreadable");
        QImage picture(800, 600, QImage::Format_RGB16);
        picture.fill(part == 1 ? Qt::red : Qt::blue);
        return part == 0 ? QImage() : picture;
    });
    const QSize card(176, 132);
    const QPixmap first = cache.pixmap(1, card);
    EXPECT_EQ(first.size(), card);
    // The 800 by 600 picture and the 176 by 132 cell share a 4:3 ratio, so the centre pixel of the
    // scaled result still shows the red fill.
    EXPECT_EQ(first.toImage().pixelColor(88, 66), QColor(Qt::red));
    for (int i = 0; i < 3; ++i)
        cache.pixmap(1, card);
    EXPECT_EQ(reads.value(1), 1);
    EXPECT_TRUE(cache.contains(1, card));

    cache.pixmap(1, QSize(100, 75)); // another size is scaled of its own
    EXPECT_EQ(reads.value(1), 2);
    cache.pixmap(2, card);
    cache.invalidate(1);
    EXPECT_FALSE(cache.contains(1, card));
    EXPECT_FALSE(cache.contains(1, QSize(100, 75)));
    EXPECT_TRUE(cache.contains(2, card));
    cache.pixmap(1, card);
    EXPECT_EQ(reads.value(1), 3);

    EXPECT_TRUE(cache.pixmap(0, card).isNull()); // no picture: nothing to draw, kept as such
    cache.pixmap(0, card);
    EXPECT_EQ(reads.value(0), 1);

    EXPECT_THROW(cache.pixmap(13, card), std::runtime_error);
    // A read that throws leaves no entry behind for that part and size.
    EXPECT_FALSE(cache.contains(13, card));
    cache.clear();
    EXPECT_FALSE(cache.contains(2, card));
    // clear() does not reset the count of reads. Part 1 was read three times (first size, second
    // size, after invalidate), and parts 2, 0 and 13 once each, the throwing read included: six.
    EXPECT_EQ(cache.sourceReads(), 6);
}

TEST(CardPixmapCache, StaysWithinItsBound)
{
    int reads = 0;
    CardPixmapCache cache(
        [&reads](int) {
            ++reads;
            QImage picture(800, 600, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            return picture;
        },
        qint64(1) * 1024 * 1024); // room for about ten cards
    // At four bytes a pixel a card takes 92,928 bytes, so one mebibyte holds eleven of the forty.
    // The checks below allow anything from one to nineteen.
    for (int part = 1; part <= 40; ++part)
        cache.pixmap(part, QSize(176, 132));
    int held = 0;
    for (int part = 1; part <= 40; ++part)
        held += cache.contains(part, QSize(176, 132)) ? 1 : 0;
    EXPECT_GT(held, 0);
    EXPECT_LT(held, 20);
    EXPECT_TRUE(cache.contains(40, QSize(176, 132))); // the most recent stays
}
