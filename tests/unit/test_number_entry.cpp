// The one rule for typed numbers: both decimal marks in every language, nothing else.
#include "ProgramLanguage.h"

#include "base/NumberEntry.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

namespace {

struct ReadCase
{
    const char* typed;
    bool whole;
    int decimals;
    bool taken;
    double value;
};

} // namespace

TEST(NumberEntry, BothMarksAreReadAlikeAndAnythingElseIsRefused)
{
    const ReadCase cases[] = {
        {"10,5", false, -1, true, 10.5},    {"10.5", false, -1, true, 10.5},   {"  -0,25 ", false, -1, true, -0.25},
        {"+7", false, -1, true, 7},         {",5", false, -1, true, 0.5},      {"5.", false, -1, true, 5},
        {"", false, -1, true, 0},           {"10..5", false, -1, false, 0},    {"1.000,5", false, -1, false, 0},
        {"1,000.5", false, -1, false, 0},   {"10 5", false, -1, false, 0},     {"1e3", false, -1, false, 0},
        {"0x10", false, -1, false, 0},      {"1'000", false, -1, false, 0},    {"--1", false, -1, false, 0},
        {"-", false, -1, false, 0},         {"1\u00A0000", false, -1, false, 0}, {"12,34", false, 2, true, 12.34},
        {"12,345", false, 2, false, 0},     {"42", true, 0, true, 42},         {" -42 ", true, 0, true, -42},
        {"4,2", true, 0, false, 0},         {"4.0", true, 0, false, 0},        {"4 2", true, 0, false, 0},
        {"99999", true, 0, false, 0},       {"٣", false, -1, false, 0},
    };
    for (const ReadCase& c : cases) {
        const NumberEntry::Field field = c.whole ? NumberEntry::wholeField(QStringLiteral("N"), -32768, 32767)
                                                 : NumberEntry::decimalField(QStringLiteral("T"), c.decimals);
        const NumberEntry::Reading r = NumberEntry::read(QString::fromUtf8(c.typed), field);
        EXPECT_EQ(r.ok, c.taken) << c.typed;
        if (c.taken) {
            EXPECT_DOUBLE_EQ(r.value, c.value) << c.typed;
            EXPECT_TRUE(r.refusal.isEmpty());
        } else {
            EXPECT_TRUE(r.refusal.startsWith(field.name + QStringLiteral(": "))) << r.refusal.toStdString();
        }
    }
}

TEST(NumberEntry, NumbersAreShownInTheProgramsLanguageAndStoredWithAPoint)
{
    struct Case
    {
        const char* language;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {"en", 10.5, "10.5"}, {"de", 10.5, "10,5"}, {"de", 1234567.25, "1234567,25"},
        {"de", -0.0, "0"},    {"en", 80, "80"},     {"de", 0.07, "0,07"},
    };
    for (const Case& c : cases) {
        ProgramLanguage language(QString::fromLatin1(c.language));
        EXPECT_EQ(NumberEntry::shown(c.value), QString::fromLatin1(c.shown)) << c.language << " " << c.value;
        EXPECT_EQ(NumberEntry::storedText(c.value), QString::fromLatin1(c.shown).replace(u',', u'.'));
    }
    ProgramLanguage german(QStringLiteral("de"));
    EXPECT_EQ(NumberEntry::shownText(QStringLiteral("35.0")), QStringLiteral("35,0"));
    EXPECT_EQ(NumberEntry::shownText(QStringLiteral("12.5")), QStringLiteral("12,5"));
    EXPECT_EQ(NumberEntry::shownText(QStringLiteral("M12")), QStringLiteral("M12")) << "not a number: as it is";
    // The example of a refusal is a number the field takes, in the language's form.
    const NumberEntry::Reading refused = NumberEntry::read(QStringLiteral("x"), NumberEntry::decimalField(QStringLiteral("Moment")));
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("12,5"))) << refused.refusal.toStdString();
    EXPECT_TRUE(NumberEntry::read(QStringLiteral("12,5"), NumberEntry::decimalField(QStringLiteral("Moment"))).ok);
}

// Whole numbers are read exactly up to the edges of their field's range, whether they are
// read straight from their digits or through the full reading.
TEST(NumberEntry, WholeNumbersAreReadExactlyToTheEdgesOfTheirRange)
{
    struct Case
    {
        const char* typed;
        bool taken;
        double value;
        const char* refusal; // the start of the refusal
    };
    const Case cases[] = {
        {"2147483647", true, 2147483647.0, nullptr},
        {"-2147483648", true, -2147483648.0, nullptr},
        {"+2147483647", true, 2147483647.0, nullptr},
        {"2147483648", false, 0, "N: 2147483648 lies outside the range from -2147483648 to 2147483647."},
        {"-2147483649", false, 0, "N: -2147483649 lies outside the range from -2147483648 to 2147483647."},
        {"000000000000000042", true, 42, nullptr},   // 18 digits
        {"0000000000000000042", true, 42, nullptr},  // 19 digits
        {"999999999999999999", false, 0, "N: 999999999999999999 lies outside the range"},
        {"99999999999999999999", false, 0, "N: 99999999999999999999 lies outside the range"},
        {"-0", true, 0, nullptr},
        {"+0", true, 0, nullptr},
        {" 7\t", true, 7, nullptr},
        {"", true, 0, nullptr},
        {"+", false, 0, "N: \"+\" is not a whole number."},
        {"-", false, 0, "N: \"-\" is not a whole number."},
        {"+-1", false, 0, "N: \"+-1\" is not a whole number."},
        {"12a", false, 0, "N: \"12a\" is not a whole number."},
        {"1 2", false, 0, "N: \"1 2\" is not a whole number."},
        {"٣", false, 0, "N: \"٣\" is not a whole number."},
        {"１２", false, 0, "N: \"１２\" is not a whole number."},
    };
    const NumberEntry::Field field = NumberEntry::wholeField(QStringLiteral("N"), -2147483648LL, 2147483647LL);
    for (const Case& c : cases) {
        const NumberEntry::Reading r = NumberEntry::read(QString::fromUtf8(c.typed), field);
        EXPECT_EQ(r.ok, c.taken) << c.typed;
        if (c.taken) {
            EXPECT_EQ(r.value, c.value) << c.typed;
            EXPECT_FALSE(r.value == 0 && std::signbit(r.value)) << c.typed << ": a negative zero";
            EXPECT_TRUE(r.refusal.isEmpty()) << c.typed;
        } else {
            EXPECT_TRUE(r.refusal.startsWith(QString::fromUtf8(c.refusal))) << c.typed << ": " << r.refusal.toStdString();
        }
    }
    // beyond 2^53 a whole number is the double its digits round to, as any reading gives it
    const NumberEntry::Field wide = NumberEntry::wholeField(QStringLiteral("W"), -4000000000000000000LL,
                                                            4000000000000000000LL);
    for (const char* typed : {"9007199254740993", "123456789012345678", "-999999999999999999"}) {
        const NumberEntry::Reading r = NumberEntry::read(QString::fromLatin1(typed), wide);
        ASSERT_TRUE(r.ok) << typed;
        EXPECT_EQ(r.value, QLocale::c().toDouble(QString::fromLatin1(typed))) << typed;
    }
}
