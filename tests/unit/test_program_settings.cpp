/*
 * Tests the ini-reading helpers and ProgramSettings. parseIniInteger and parseIniBool turn ini
 * text into numbers and flags. readPropertyNames and propertyKindCode build the name-to-kind maps
 * of the property sections. ProgramSettings::read combines all of these over one file written into
 * a temporary program directory, and it takes an explicit environment. A single helper checks the
 * defaults, and several tests reuse it. The process-wide current settings are saved before the
 * test that replaces them and restored afterwards.
 */
#include "base/IniFile.h"
#include "base/ProgramSettings.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

// One row of the parse table; every row expected to fail carries 99 as its value, because the
// fallback comes back unchanged on failure.
struct IntegerCase
{
    const char* text;
    bool ok;
    int value;   // with default 99
};

// The case as the test list names it.
inline void PrintTo(const IntegerCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text);
}

class IniInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniInteger, ParsesDecimalAndHexadecimal)
{
    const IntegerCase& c = GetParam();
    // The flag starts as the opposite of the expected result, so the second check passes only if
    // parseIniInteger writes the flag itself.
    bool ok = !c.ok;
    EXPECT_EQ(parseIniInteger(QString::fromLatin1(c.text), 99, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
}

// The table accepts an optional sign, decimal digits, 0x, 0X or $ hexadecimal, surrounding spaces
// and leading zeros. Hexadecimal wraps into 32 bits, so $FFFFFFFF gives -1. Decimal 2147483648 and
// the 33-bit $100000000 fall back to 99. Trailing text, inner spaces, fractions, exponents, a
// doubled sign and a prefix without digits also fail.
const IntegerCase kIntegerCases[] = {
    {"1", true, 1},
    {"0", true, 0},
    {"0x10", true, 16},
    {"0X1f", true, 31},
    {"$0", true, 0},
    {"$FF", true, 255},
    {"$ff", true, 255},
    {"-3", true, -3},
    {"+4", true, 4},
    {"-$10", true, -16},
    {" 7 ", true, 7},
    {"007", true, 7},
    {"2147483647", true, INT_MAX},
    {"-2147483648", true, INT_MIN},
    {"$FFFFFFFF", true, -1},
    {"2147483648", false, 99},
    {"$100000000", false, 99},
    {"abc", false, 99},
    {"", false, 99},
    {"0x", false, 99},
    {"$", false, 99},
    {"-", false, 99},
    {"1.5", false, 99},
    {"1e3", false, 99},
    {"12abc", false, 99},
    {"0x1G", false, 99},
    {"1 2", false, 99},
    {"--1", false, 99},
};

// Tests are named case0, case1 and so on from the table index, because the texts hold characters
// gtest rejects in names; PrintTo still shows the text when a case fails.
INSTANTIATE_TEST_SUITE_P(Cases, IniInteger, ::testing::ValuesIn(kIntegerCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A value that parses as an integer gives false only when it is zero, in any notation; text that
// does not parse, such as yes or true, gives the default passed in.
TEST(IniBool, ZeroFalseOtherNumbersTrueElseDefault)
{
    EXPECT_FALSE(parseIniBool(QStringLiteral("0"), true));
    EXPECT_FALSE(parseIniBool(QStringLiteral("$0"), true));
    EXPECT_TRUE(parseIniBool(QStringLiteral("-1"), false));
    EXPECT_TRUE(parseIniBool(QStringLiteral("0x10"), false));
    EXPECT_TRUE(parseIniBool(QStringLiteral("yes"), true));
    EXPECT_FALSE(parseIniBool(QStringLiteral("yes"), false));
    EXPECT_FALSE(parseIniBool(QStringLiteral("true"), false));
}

TEST(PropertyNames, NamesAndKindsFollowTheRules)
{
    // The section is found whatever its letter case, and names come out trimmed and lowercased. A
    // kind is trimmed and unquoted, so quoted float counts as float, but it is otherwise compared
    // exactly: Int, an empty kind and text all give code 1. The later COUNT line is dropped, so
    // the first entry for a name wins, and a line with an empty name adds nothing.
    const IniFile ini = IniFile::fromText(QStringLiteral(
        "[JOB PROPERTY NAMES]\n"
        "Torque Limit = float\n"
        "Colour=Int\n"
        "Remark=\n"
        "Count=int\n"
        "Ok=logic\n"
        "Made=time\n"
        "Quoted=\"float\"\n"
        "Padded=  time  \n"
        "COUNT=float\n"
        "=int\n"
        "Other=text\n"));
    const PropertyNameMap map = readPropertyNames(ini, QStringLiteral("job property names"));
    const PropertyNameMap expected{
        {"torque limit", 6}, {"colour", 1}, {"remark", 1}, {"count", 3}, {"ok", 5},
        {"made", 11},        {"quoted", 6}, {"padded", 11}, {"other", 1},
    };
    EXPECT_EQ(map, expected);
}

TEST(PropertyNames, KindComparedCaseSensitively)
{
    // Only the four exact lowercase words give a special kind; capitalised forms, synonyms and the
    // empty string all give PropertyText.
    for (const char* kind : {"Int", "FLOAT", "Logic", "Time", "integer", "", "bool"})
        EXPECT_EQ(propertyKindCode(QString::fromLatin1(kind)), PropertyText) << kind;
    EXPECT_EQ(propertyKindCode(QStringLiteral("int")), PropertyInteger);
    EXPECT_EQ(propertyKindCode(QStringLiteral("float")), PropertyFloat);
    EXPECT_EQ(propertyKindCode(QStringLiteral("logic")), PropertyBoolean);
    EXPECT_EQ(propertyKindCode(QStringLiteral("time")), PropertyDateTime);
}

// Each test gets a fresh temporary directory as its program directory, with editor.ini inside it.
// m_programDir keeps a trailing slash, so expected default paths can be built by appending a file
// name.
class ProgramSettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_programDir = m_dir.path() + u'/';
        m_ini = m_programDir + QStringLiteral("editor.ini");
    }
    // Replaces editor.ini with the given bytes before reading. The default environment is empty,
    // so nothing in it can override the file.
    ProgramSettings readWith(const QByteArray& text, const QProcessEnvironment& env = QProcessEnvironment())
    {
        EXPECT_TRUE(writeTestFile(m_ini, text));
        return ProgramSettings::read(m_ini, m_programDir, env);
    }
    // The values read returns when the global section supplies nothing: the database file lies in
    // the program directory, every flag is off, and the lock timeout is 5.
    static void expectDefaults(const ProgramSettings& s, const QString& programDir)
    {
        EXPECT_EQ(s.DATABASE, programDir + QStringLiteral("basic.fdb"));
        EXPECT_FALSE(s.LEVEL);
        EXPECT_FALSE(s.NACHANZUG);
        EXPECT_FALSE(s.SOCKETS_IN_USE);
        EXPECT_FALSE(s.MULTIPLE_STATIONS);
        EXPECT_FALSE(s.POSITION_ENCODER_IN_USE);
        EXPECT_EQ(s.USER, QStringLiteral("sysdba"));
        EXPECT_EQ(s.PASSWORD, QStringLiteral("plumtrees"));
        EXPECT_EQ(s.CODEPAGE, QStringLiteral("windows-1252"));
        EXPECT_EQ(s.LOCK_TIMEOUT, 5);
        EXPECT_TRUE(s.jobPropertyNames.isEmpty());
        EXPECT_TRUE(s.taskPropertyNames.isEmpty());
        EXPECT_TRUE(s.actionPropertyNames.isEmpty());
    }

    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_ini;
};

TEST_F(ProgramSettingsFile, WithoutGlobalEverythingIsDefault)
{
    // Keys count only inside the global section; the same keys under another section are ignored.
    const ProgramSettings s = readWith("[OTHER]\nNACHANZUG=1\nDATABASE=x.fdb\n");
    expectDefaults(s, m_programDir);
}

TEST_F(ProgramSettingsFile, EmptyFileIsDefault)
{
    expectDefaults(readWith(""), m_programDir);
}

TEST_F(ProgramSettingsFile, MissingFileOrDirectoryIsDefault)
{
    // A file that does not exist gives the defaults rather than an error.
    expectDefaults(ProgramSettings::read(m_programDir + QStringLiteral("none.ini"), m_programDir, {}), m_programDir);
    // A directory where the file should be cannot be read (root reads any file).
    ASSERT_TRUE(QDir().mkpath(m_ini));
    expectDefaults(ProgramSettings::read(m_ini, m_programDir, {}), m_programDir);
}

// Without the trailing slash the default database path still gets its separator, so it comes out
// the same as with the slash.
TEST_F(ProgramSettingsFile, ProgramDirWithoutTrailingSlash)
{
    QString dir = m_programDir;
    dir.chop(1);
    EXPECT_EQ(ProgramSettings::read(m_ini, dir, {}).DATABASE, m_programDir + QStringLiteral("basic.fdb"));
}

TEST_F(ProgramSettingsFile, ReadsGlobalKeysAndPropertySections)
{
    // The global section and its keys match in any letter case. Values are trimmed, keeping inner
    // spaces, and lose their single quotes. Flags follow parseIniBool: abc keeps the false
    // default, while $1 and 0x2 are true. A repeated name in a property section keeps its first
    // kind, Int, so colour maps to code 1.
    const ProgramSettings s = readWith(
        "[global]\n"
        "database = /data/line 1/station.fdb \n"
        "LEVEL=1\n"
        "nachanzug=$1\n"
        "SOCKETS_IN_USE=0\n"
        "MULTIPLE_STATIONS=abc\n"
        "POSITION_ENCODER_IN_USE=0x2\n"
        "USER=planner\n"
        "PASSWORD='se cret'\n"
        "CODEPAGE=windows-1250\n"
        "LOCK_TIMEOUT=12\n"
        "[TASK PROPERTY NAMES]\n"
        "Torque Limit = float\n"
        "[Action Property Names]\n"
        "Colour=Int\n"
        "colour=int\n");
    EXPECT_EQ(s.DATABASE, QStringLiteral("/data/line 1/station.fdb"));
    EXPECT_TRUE(s.LEVEL);
    EXPECT_TRUE(s.NACHANZUG);
    EXPECT_FALSE(s.SOCKETS_IN_USE);
    EXPECT_FALSE(s.MULTIPLE_STATIONS);
    EXPECT_TRUE(s.POSITION_ENCODER_IN_USE);
    EXPECT_EQ(s.USER, QStringLiteral("planner"));
    EXPECT_EQ(s.PASSWORD, QStringLiteral("se cret"));
    EXPECT_EQ(s.CODEPAGE, QStringLiteral("windows-1250"));
    EXPECT_EQ(s.LOCK_TIMEOUT, 12);
    EXPECT_TRUE(s.jobPropertyNames.isEmpty());
    EXPECT_EQ(s.taskPropertyNames, (PropertyNameMap{{"torque limit", 6}}));
    EXPECT_EQ(s.actionPropertyNames, (PropertyNameMap{{"colour", 1}}));
}

TEST_F(ProgramSettingsFile, LockTimeoutZeroOrDefault)
{
    const struct
    {
        const char* value;
        int seconds;
    } cases[] = {{"0", 0}, {"1", 1}, {"-1", 5}, {"soon", 5}, {"", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(readWith(QByteArray("[GLOBAL]\nLOCK_TIMEOUT=") + c.value + "\n").LOCK_TIMEOUT, c.seconds) << c.value;
}

// Nonempty ISC_USER and ISC_PASSWORD take precedence over the file; when they are set but empty,
// the file's values stay.
TEST_F(ProgramSettingsFile, EnvironmentOverridesUserAndPassword)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("envuser"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("envpass"));
    ProgramSettings s = readWith("[GLOBAL]\nUSER=iniuser\nPASSWORD=inipass\n", env);
    EXPECT_EQ(s.USER, QStringLiteral("envuser"));
    EXPECT_EQ(s.PASSWORD, QStringLiteral("envpass"));

    QProcessEnvironment empty;
    empty.insert(QStringLiteral("ISC_USER"), QString());
    empty.insert(QStringLiteral("ISC_PASSWORD"), QString());
    s = readWith("[GLOBAL]\nUSER=iniuser\nPASSWORD=inipass\n", empty);
    EXPECT_EQ(s.USER, QStringLiteral("iniuser"));
    EXPECT_EQ(s.PASSWORD, QStringLiteral("inipass"));
}

TEST_F(ProgramSettingsFile, EachPropertySectionIsItsOwnMap)
{
    const ProgramSettings s = readWith(
        "[JOB PROPERTY NAMES]\nA=int\n[TASK PROPERTY NAMES]\nB=logic\n[ACTION PROPERTY NAMES]\nC=time\n");
    EXPECT_EQ(s.jobPropertyNames, (PropertyNameMap{{"a", 3}}));
    EXPECT_EQ(s.taskPropertyNames, (PropertyNameMap{{"b", 5}}));
    EXPECT_EQ(s.actionPropertyNames, (PropertyNameMap{{"c", 11}}));
}

// current() and setCurrent() share one process-wide copy; restoring the saved settings keeps later
// tests from seeing this one's values.
TEST(ProgramSettingsCurrent, SetCurrentIsSeenProcessWide)
{
    const ProgramSettings saved = ProgramSettings::current();
    ProgramSettings s;
    s.NACHANZUG = true;
    s.DATABASE = QStringLiteral("/x/y.fdb");
    ProgramSettings::setCurrent(s);
    EXPECT_TRUE(ProgramSettings::current().NACHANZUG);
    EXPECT_EQ(ProgramSettings::current().DATABASE, QStringLiteral("/x/y.fdb"));
    ProgramSettings::setCurrent(saved);
}

// Only the extension of the last path component is replaced, and only its final dot counts. Dots
// in directory names, with slashes or backslashes, are left alone. A name that starts with a dot
// or has no dot gets .ini appended.
TEST(ProgramIniPath, ReplacesOrAppendsExtension)
{
    const struct
    {
        const char* exe;
        const char* ini;
    } cases[] = {
        {"/opt/oge/operation_guide_editor", "/opt/oge/operation_guide_editor.ini"},
        {"C:/Prog/Editor.exe", "C:/Prog/Editor.ini"},
        {"/opt/app.v2/editor", "/opt/app.v2/editor.ini"},
        {"/opt/oge/editor.bin.exe", "/opt/oge/editor.bin.ini"},
        {"/opt/oge/.hidden", "/opt/oge/.hidden.ini"},
        {"C:\\Prog.d\\Editor", "C:\\Prog.d\\Editor.ini"},
        {"editor", "editor.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programIniPath(QString::fromLatin1(c.exe)), QString::fromLatin1(c.ini)) << c.exe;
}

} // namespace
