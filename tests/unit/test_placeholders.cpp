/*
 * Tests placeholder, which returns a built-in picture by name or a null image for a name it lacks,
 * and placeholderForNode, which picks a card picture from a number. Card pictures are 200x150 and
 * opaque, while the spots and the cursor are 32x32 with transparency. Repeated calls for one name
 * return the same image.
 */
#include "pictures/Placeholders.h"

#include <gtest/gtest.h>

TEST(Placeholders, CardPicturesAreOpaqueAndOfTheStandardPlaceholderSize)
{
    QList<QImage> seen;
    for (const char* name : {"EMPTYPART", "EMPTYGROUP", "FULLBAUGRUPPE"}) {
        const QImage image = placeholder(name);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), QSize(200, 150)) << name;
        EXPECT_FALSE(image.hasAlphaChannel()) << name;
        // Light around the edge, something darker drawn inside.
        EXPECT_GT(qGray(image.pixel(5, 5)), 220) << name;
        int darkest = 255;
        // Every second pixel is sampled, which is enough to find dark drawn lines.
        for (int y = 0; y < 150; y += 2)
            for (int x = 0; x < 200; x += 2)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        EXPECT_LT(darkest, 140) << name;
        // Each card picture must differ from every one seen before it.
        for (const QImage& other : seen)
            EXPECT_NE(image, other) << name;
        seen.append(image);
    }
}

TEST(Placeholders, SpotsAndCursorAreSmallWithTransparency)
{
    for (const char* name : {"GRAYSPOT", "GREENSPOT", "FGRAYSPOT", "RAUS_CURSOR"}) {
        const QImage image = placeholder(name);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), QSize(32, 32)) << name;
        ASSERT_TRUE(image.hasAlphaChannel()) << name;
        // The top right corner of each small picture is fully transparent.
        EXPECT_EQ(qAlpha(image.pixel(31, 0)), 0) << name;
    }
    const QRgb grey = placeholder("GRAYSPOT").pixel(16, 16);
    const QRgb green = placeholder("GREENSPOT").pixel(16, 16);
    const QRgb faded = placeholder("FGRAYSPOT").pixel(16, 16);
    EXPECT_EQ(qAlpha(grey), 255);
    EXPECT_LT(qAbs(qRed(grey) - qGreen(grey)), 10);
    EXPECT_GT(qGreen(green), qRed(green) + 60);
    EXPECT_LT(qAlpha(faded), 200);
    // The cursor: a white pointer at the top left, a red badge at the bottom right.
    const QImage cursor = placeholder("RAUS_CURSOR");
    EXPECT_EQ(qAlpha(cursor.pixel(3, 8)), 255);
    const QRgb badge = cursor.pixel(19, 24);
    EXPECT_GT(qRed(badge), 150);
    EXPECT_LT(qGreen(badge), 80);
}

TEST(Placeholders, LoadedOnceAndUnknownNamesGiveNothing)
{
    // An equal cacheKey shows that the same image data is returned, not a fresh copy.
    EXPECT_EQ(placeholder("EMPTYPART").cacheKey(), placeholder("EMPTYPART").cacheKey());
    EXPECT_TRUE(placeholder("NO_SUCH_PICTURE").isNull());
    EXPECT_TRUE(placeholder("").isNull());
}

TEST(Placeholders, KindOfAnEntry)
{
    // Any non-zero number, positive or negative, gives EMPTYPART; only zero gives EMPTYGROUP.
    EXPECT_EQ(placeholderForNode(1), placeholder("EMPTYPART"));
    EXPECT_EQ(placeholderForNode(-1), placeholder("EMPTYPART"));
    EXPECT_EQ(placeholderForNode(0), placeholder("EMPTYGROUP"));
}
