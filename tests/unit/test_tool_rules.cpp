/*
 * Tests the tool rules. ToolScript finds the first line whose key is Type in any case, upper-cases
 * the rest of that line after the first '=', and maps an exact match to a kind, otherwise Manual;
 * it also splits scripts into lines and rewrites their line ends. ToolChannels offers the channels
 * 1 to 20 not in use, and ToolDescriptions builds the kind, tool name and program text shown for
 * an operation.
 */
#include "tools/ToolChannels.h"
#include "tools/ToolDescriptions.h"
#include "tools/ToolScript.h"

#include <gtest/gtest.h>

// One table row: a script, the kind it should give, and the upper-cased Type value, which is empty
// when no line has the Type key.
struct ScriptCase
{
    const char* script;
    ToolKind kind;
    const char* value;
};

// The case's name in the test list: its script, quoted with its line ends escaped.
inline void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.script);
}

class ToolScriptKind : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ToolScriptKind, TheTypeKeyChoosesTheKind)
{
    const ScriptCase c = GetParam();
    const QString script = QString::fromUtf8(c.script);
    // The script is printed with a failure so the failing row can be found in the table.
    EXPECT_EQ(ToolScript::kindOf(script), c.kind) << c.script;
    EXPECT_EQ(ToolScript::typeValue(script), QString::fromUtf8(c.value)) << c.script;
}

// Values such as "GWK;LEVEL=10" or "GWK2" name no kind because the whole value must match, so they
// fall back to Manual.
INSTANTIATE_TEST_SUITE_P(Table, ToolScriptKind, ::testing::Values(
    ScriptCase{"Type=GWK", ToolKind::Gwk, "GWK"},
    ScriptCase{"type=gwk", ToolKind::Gwk, "GWK"},                       // key and value in any case
    ScriptCase{"Level=10\r\nTYPE=ErgoSpin\r\n", ToolKind::ErgoSpin, "ERGOSPIN"},
    ScriptCase{"Type=MODBUS\nType=GWK", ToolKind::Modbus, "MODBUS"},   // the first line counts
    ScriptCase{"Type=GWK2", ToolKind::Manual, "GWK2"},
    ScriptCase{"Type=MANUAL;Level=10", ToolKind::Manual, "MANUAL;LEVEL=10"},
    ScriptCase{"Type=GWK;Level=10", ToolKind::Manual, "GWK;LEVEL=10"}, // one line: the rest of it
    ScriptCase{"Type= GWK", ToolKind::Manual, " GWK"},                 // compared exactly
    ScriptCase{"Types=GWK", ToolKind::Manual, ""},
    ScriptCase{"Type=a=b", ToolKind::Manual, "A=B"},                   // after the first '='
    ScriptCase{"", ToolKind::Manual, ""},
    ScriptCase{"empty", ToolKind::Manual, ""},
    // every kind of line end ends a line, one after the other or mixed
    ScriptCase{"Type=GWK\r", ToolKind::Gwk, "GWK"},
    ScriptCase{"Type=GWK\r\r", ToolKind::Gwk, "GWK"},
    ScriptCase{"Type=GWK\r\n\r\n", ToolKind::Gwk, "GWK"},
    ScriptCase{"Type=GWK\n\r", ToolKind::Gwk, "GWK"},
    ScriptCase{"Level=10\rType=ERGOSPIN\rPort=4", ToolKind::ErgoSpin, "ERGOSPIN"}, // bare CR
    ScriptCase{"Level=10\r\nName=a\rtype=modbus\n", ToolKind::Modbus, "MODBUS"}));

TEST(ToolScript, LinesAndLineEnds)
{
    // \r\n counts as one line end, while a bare \r or \n counts as one each.
    EXPECT_EQ(ToolScript::lines(QStringLiteral("a\r\nb\rc\nd")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    // Each \r ends a line, so "a\r\r" gives a followed by two empty lines.
    EXPECT_EQ(ToolScript::lines(QStringLiteral("a\r\r")), (QStringList{QStringLiteral("a"), QString(), QString()}));
    // An empty text still gives one empty line, not an empty list.
    EXPECT_EQ(ToolScript::lines(QString()), QStringList{QString()});
    // lineEnd returns the first line end found, and \n when the text has none.
    EXPECT_EQ(ToolScript::lineEnd(QStringLiteral("a\r\nb")), QStringLiteral("\r\n"));
    EXPECT_EQ(ToolScript::lineEnd(QStringLiteral("a\rb\r\n")), QStringLiteral("\r"));
    EXPECT_EQ(ToolScript::lineEnd(QStringLiteral("a\nb")), QStringLiteral("\n"));
    EXPECT_EQ(ToolScript::lineEnd(QStringLiteral("Type=MANUAL;Level=10")), QStringLiteral("\n"));
    // withLineEnds replaces each \n with the given end.
    EXPECT_EQ(ToolScript::withLineEnds(QStringLiteral("a\nb\n"), QStringLiteral("\r\n")), QStringLiteral("a\r\nb\r\n"));
}

TEST(ToolScript, KindNamesAndTheStoredFormOfABlankScript)
{
    EXPECT_EQ(ToolScript::kindName(ToolKind::Gwk), QStringLiteral("GWK"));
    EXPECT_EQ(ToolScript::kindName(ToolKind::Modbus), QStringLiteral("MODBUS"));
    // Manual has an empty name, and ToolDescriptions likewise gives a manual tool an empty kind.
    EXPECT_TRUE(ToolScript::kindName(ToolKind::Manual).isEmpty());
    // ErgoSpin takes a program number directly, while GWK takes its program text from a lookup, as
    // the description test shows.
    EXPECT_TRUE(ToolScript::isProgramNumberKind(ToolKind::ErgoSpin));
    EXPECT_FALSE(ToolScript::isProgramNumberKind(ToolKind::Gwk));
    // A script of only whitespace and line ends is stored as the given fallback text.
    for (const char* blank : {"", " ", "\n\t \r\n"})
        EXPECT_EQ(ToolScript::storedScript(QString::fromLatin1(blank), QStringLiteral("empty")), QStringLiteral("empty"));
    // A script with content is stored untouched, surrounding spaces included.
    EXPECT_EQ(ToolScript::storedScript(QStringLiteral(" Type=GWK "), QStringLiteral("empty")), QStringLiteral(" Type=GWK "));
}

TEST(ToolChannels, FreeChannelsAreOneToTwentyLessThoseInUse)
{
    // {1, 2, 4} leaves 20 - 3 = 17 free channels, lowest first, so 3 heads the list.
    EXPECT_EQ(ToolChannels::freeChannels({1, 2, 4}).first(), 3);
    EXPECT_EQ(ToolChannels::freeChannels({1, 2, 4}).size(), 17);
    QList<int> all;
    for (int i = 1; i <= 20; ++i)
        all << i;
    EXPECT_TRUE(ToolChannels::freeChannels(all).isEmpty());
    // numbers outside 1..20 take no channel
    EXPECT_EQ(ToolChannels::freeChannels({25, 0, -3}).size(), 20);
    // The current channel comes first even when it lies outside 1..20 or is in use, followed by
    // the free ones: 25, then 2, 4, 5, since 1 and 3 are taken.
    EXPECT_EQ(ToolChannels::channelChoices(25, {25, 1, 3}).mid(0, 4), (QList<int>{25, 2, 4, 5}));
    EXPECT_EQ(ToolChannels::channelChoices(3, {1, 3}).mid(0, 3), (QList<int>{3, 2, 4}));
}

TEST(ToolDescriptions, ProgramTextsByKind)
{
    // Stands in for the GWK program lookup: only program 7 has a text.
    const auto gwk = [](int program) { return program == 7 ? QStringLiteral("P7") : QString(); };
    const tToolOperation ergo = ToolDescriptions::describe(QStringLiteral("Type=ERGOSPIN"), QStringLiteral("EC 3"), 12, gwk);
    EXPECT_EQ(ergo.kind, QStringLiteral("ERGOSPIN"));
    EXPECT_EQ(ergo.toolName, QStringLiteral("EC 3"));
    // ErgoSpin and Modbus show the program number as text, including 0.
    EXPECT_EQ(ergo.programText, QStringLiteral("12"));
    const tToolOperation modbus = ToolDescriptions::describe(QStringLiteral("type=modbus"), QStringLiteral("M"), 0, gwk);
    EXPECT_EQ(modbus.programText, QStringLiteral("0"));
    const tToolOperation list = ToolDescriptions::describe(QStringLiteral("Type=GWK"), QStringLiteral("G"), 7, gwk);
    EXPECT_EQ(list.kind, QStringLiteral("GWK"));
    EXPECT_EQ(list.programText, QStringLiteral("P7"));
    const tToolOperation manual = ToolDescriptions::describe(QStringLiteral("Type=MANUAL;Level=10"), QStringLiteral("W"), 5, gwk);
    EXPECT_TRUE(manual.kind.isEmpty());
    EXPECT_EQ(manual.toolName, QStringLiteral("W"));
    EXPECT_TRUE(manual.programText.isEmpty());

    const QVariant none;
    // The first part always takes its slot, even when null or empty; each later non-null part
    // follows after " | ".
    EXPECT_EQ(ToolDescriptions::gwkProgramText(QStringLiteral("12"), QStringLiteral("M8"), none), QStringLiteral("12 | M8"));
    EXPECT_EQ(ToolDescriptions::gwkProgramText(none, QStringLiteral("M8"), none), QStringLiteral(" | M8"));
    EXPECT_EQ(ToolDescriptions::gwkProgramText(QStringLiteral("1"), QStringLiteral("M8"), QStringLiteral("A")),
              QStringLiteral("1 | M8 | A"));
    EXPECT_EQ(ToolDescriptions::gwkProgramText(QStringLiteral(""), none, QStringLiteral("A")), QStringLiteral(" | A"));
}
