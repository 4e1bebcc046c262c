/*
 * Tests TextCodec, which converts between QString and bytes in a named code page. The tests cover
 * encode, decode, the page name the codec keeps, windows-1252 as the default, '?' for characters
 * the page lacks, and an FbError for an unknown or empty page name.
 */
#include "firebird/FbError.h"
#include "firebird/TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, Windows1252RoundTripsGermanLettersAndEuro)
{
    const TextCodec codec(QStringLiteral("windows-1252"));
    const QString text = QString::fromUtf8("\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc\u00df \u20ac 'x'");
    const QByteArray bytes = codec.encode(text);
    // Each German letter maps to its single Latin-1 byte, and the euro sign maps to 0x80 in
    // windows-1252.
    EXPECT_EQ(bytes, QByteArray("\xE4\xF6\xFC\xC4\xD6\xDC\xDF \x80 'x'"));
    EXPECT_EQ(codec.decode(bytes), text);
    EXPECT_EQ(codec.codePage(), QStringLiteral("windows-1252"));
}

TEST(TextCodec, DefaultIsWindows1252)
{
    EXPECT_EQ(TextCodec().encode(QString::fromUtf8("\u20ac")), QByteArray("\x80"));
}

TEST(TextCodec, CharactersOutsideThePageBecomeQuestionMarks)
{
    const TextCodec codec(QStringLiteral("windows-1252"));
    // The emoji is two UTF-16 units but still becomes a single '?', just like the CJK character.
    EXPECT_EQ(codec.encode(QString::fromUtf8("a\u4e2d\u00e4\U0001F600b")), QByteArray("a?\xE4?b"));
}

TEST(TextCodec, Latin1AndUtf8)
{
    const QString text = QString::fromUtf8("\u00e4\u00df");
    EXPECT_EQ(TextCodec(QStringLiteral("ISO-8859-1")).encode(text), QByteArray("\xE4\xDF"));
    EXPECT_EQ(TextCodec(QStringLiteral("UTF-8")).encode(text), text.toUtf8());
    EXPECT_EQ(TextCodec(QStringLiteral("UTF-8")).decode(text.toUtf8()), text);
    // The euro sign is not in Latin-1.
    EXPECT_EQ(TextCodec(QStringLiteral("ISO-8859-1")).encode(QString::fromUtf8("\u20ac")), QByteArray("?"));
}

TEST(TextCodec, UnknownCodePageIsAnError)
{
    EXPECT_THROW(TextCodec{QStringLiteral("no-such-page")}, FbError);
    EXPECT_THROW(TextCodec{QString()}, FbError);
}

TEST(TextCodec, EveryByteOfWindows1252Decodes)
{
    const TextCodec codec(QStringLiteral("windows-1252"));
    QByteArray all;
    // All 256 byte values are decoded at once; a size of 256 means each byte gave exactly one
    // character.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = codec.decode(all);
    EXPECT_EQ(text.size(), 256);
    // 0x80 and 0x9F decode to characters outside Latin-1, while 0xE4 decodes to the character with
    // the same number.
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0x9F), QChar(0x0178));
    EXPECT_EQ(text.at(0xE4), QChar(0xE4));
}

TEST(TextCodec, PlainAsciiTextDecodesAsThePageSays)
{
    // ASCII bytes mean ASCII characters in most pages, but not in every one.
    const QByteArray ascii("Plain text 0123 ;'\"");
    for (const char* page : {"windows-1252", "windows-1250", "ISO-8859-1", "UTF-8"})
        EXPECT_EQ(TextCodec(QString::fromLatin1(page)).decode(ascii), QString::fromLatin1(ascii)) << page;
    // UTF-16LE reads the bytes 0x41 and 0x42 as one unit, low byte first, which gives 0x4241.
    EXPECT_EQ(TextCodec(QStringLiteral("UTF-16LE")).decode(QByteArray("AB")), QString(QChar(0x4241)));
    EXPECT_EQ(TextCodec(QStringLiteral("windows-1252")).decode(QByteArray("a\x80")), QString::fromUtf8("a\u20ac"));
}
