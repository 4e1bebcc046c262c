// The one rule for typed numbers: both decimal marks in every language, nothing else.
#include "ProgramLanguage.h"

#include "base/NumberEntry.h"

#include <gtest/gtest.h>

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
