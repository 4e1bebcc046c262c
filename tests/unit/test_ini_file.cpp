/*
 * Checks IniFile parsing, lookup and decoding through its public calls. Most lookup rules are rows
 * of LookupCase: each row is parsed by fromText and queried once through value with a sentinel
 * default. The other tests cover the order and spelling that keys and sections report, whether
 * every reported name can be looked up again, how raw bytes are decoded, and how load treats paths
 * it cannot read.
 */
#include "base/IniFile.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One parse-and-lookup scenario: the text is parsed whole, then section and key are looked up
// once.
struct LookupCase
{
    // Also becomes the generated test name, so it must be unique across the table and use only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;   // nullptr: the default comes back
};

// The case as the test list names it.
inline void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FollowsProfileRules)
{
    const LookupCase& c = GetParam();
    const IniFile ini = IniFile::fromText(QString::fromUtf8(c.text));
    // No row expects this sentinel, so a nullptr row passes only when the lookup falls through,
    // and emptyValue shows that an empty value differs from a missing one.
    const QString def = QStringLiteral("<default>");
    const QString expected = c.expected ? QString::fromUtf8(c.expected) : def;
    EXPECT_EQ(ini.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key), def), expected);
}

// Names match without regard to case and the first spelling wins, yet a later section differing
// only in case is not merged: firstSectionCounts finds no j under A. Quotes are stripped only when
// one kind wraps the whole value, and backslashes stay literal.
const LookupCase kLookupCases[] = {
    {"plain", "[A]\nk=v\n", "A", "k", "v"},
    {"sectionCase", "[Global]\nKey=1\n", "GLOBAL", "key", "1"},
    {"blanksTrimmed", "  [ A ]  \n  k  =   some value \t\n", "A", "k", "some value"},
    {"crlf", "[A]\r\nk=v\r\n", "A", "k", "v"},
    {"doubleQuotes", "[A]\nk=\" padded \"\n", "A", "k", " padded "},
    {"singleQuotes", "[A]\nk='x'\n", "A", "k", "x"},
    {"mixedQuotesKept", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
    {"singleQuoteCharKept", "[A]\nk=\"\n", "A", "k", "\""},
    {"innerQuotesKept", "[A]\nk=a \"b\" c\n", "A", "k", "a \"b\" c"},
    {"backslashesPlain", "[A]\nk=tables\\templates\\n.ini\n", "A", "k", "tables\\templates\\n.ini"},
    {"emptyValue", "[A]\nk=\n", "A", "k", ""},
    {"equalsInValue", "[A]\nk=a=b\n", "A", "k", "a=b"},
    {"firstOfCaseDuplicates", "[A]\nName=first\nNAME=second\n", "A", "name", "first"},
    {"firstSectionCounts", "[A]\nk=1\n[a]\nk=2\nj=3\n", "A", "j", nullptr},
    {"commentSkipped", "[A]\n;k=1\nk=2\n", "A", "k", "2"},
    {"commentIsNotKey", "[A]\n;k=1\n", "A", ";k", nullptr},
    {"beforeFirstSection", "k=1\n[A]\n", "A", "k", nullptr},
    {"missingSection", "[A]\nk=1\n", "B", "k", nullptr},
    {"missingKey", "[A]\nk=1\n", "A", "j", nullptr},
    {"lineWithoutEquals", "[A]\nlonely\n", "A", "lonely", nullptr},
    {"otherSectionNotSeen", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "2"},
    {"unclosedSection", "[A\nk=1\n", "A", "k", "1"},
    {"utf8", "[A]\nk=Gr\xC3\xB6\xC3\x9F" "e\n", "A", "k", "Gr\xC3\xB6\xC3\x9F" "e"},
    // Only ASCII blanks are trimmed, in the file and in the lookup: a no-break space (U+00A0)
    // or an em space (U+2003) belongs to the name.
    {"unicodeSpaceNamesFound", "[S\xE2\x80\x83]\nk\xC2\xA0=v\n", "S\xE2\x80\x83", "k\xC2\xA0", "v"},
    {"unicodeSpaceNamesWithBlanks", "[ S\xE2\x80\x83 ]\n k\xC2\xA0 =v\n", "\tS\xE2\x80\x83 ", " k\xC2\xA0", "v"},
    {"unicodeSpaceIsPartOfTheKey", "[S]\nk=v\n", "S", "k\xC2\xA0", nullptr},
    {"unicodeSpaceIsPartOfTheSection", "[S]\nk=v\n", "S\xE2\x80\x83", "k", nullptr},
};

// Names each instance after its row, as PrintTo does in failure output.
INSTANTIATE_TEST_SUITE_P(Cases, IniLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, KeysInFileOrderFirstSpellingWins)
{
    // Traced: B=4 repeats b and is dropped, ;c=3 is a comment, =5 gives the empty key, and lone,
    // which lacks '=', still counts as a key.
    const IniFile ini = IniFile::fromText(QStringLiteral("[S]\nb=1\nA=2\n;c=3\nB=4\n=5\nlone\n[T]\nz=1\n"));
    EXPECT_EQ(ini.keys(QStringLiteral("s")), (QStringList{"b", "A", "", "lone"}));
    EXPECT_TRUE(ini.keys(QStringLiteral("none")).isEmpty());
    // Sections keep their file spelling while hasSection ignores case.
    EXPECT_EQ(ini.sections(), (QStringList{"S", "T"}));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("t")));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("U")));
}

TEST(IniFile, EveryListedNameIsFound)
{
    // Names that begin or end with spaces of every kind the parser and a lookup might treat
    // differently.
    const IniFile ini = IniFile::fromText(QString::fromUtf8(
        "[\xC2\xA0Lead]\n\xE2\x80\x83k1=1\nk2\xE2\x80\x8A=2\n\t k3 \xC2\xA0 = 3\n"
        "[Trail\xE3\x80\x80 ]\n\xE2\x80\xA8k4=4\nk5\xC2\x85\n[Plain]\nk6=6\n"));
    // Feeding every reported name back in catches any mismatch between how the parser and the
    // lookups trim blanks.
    ASSERT_EQ(ini.sections().size(), 3);
    QStringList found;
    for (const QString& section : ini.sections()) {
        EXPECT_TRUE(ini.hasSection(section)) << section.toStdString();
        for (const QString& key : ini.keys(section)) {
            EXPECT_TRUE(ini.hasKey(section, key)) << section.toStdString() << "/" << key.toStdString();
            // Values are collected in file order across sections, so the expected list also checks
            // ordering.
            found << ini.value(section, key, QStringLiteral("none"));
        }
    }
    // k5 is a key without a value.
    EXPECT_EQ(found, (QStringList{"1", "2", "3", "4", "none", "6"}));
}

// Invalid UTF-8 falls back to windows-1252 rather than plain Latin-1, as the euro expectation
// shows.
TEST(IniFile, DecodesLatin1WhenNotUtf8)
{
    // "Größe" in windows-1252, and the euro sign 0x80 that Latin-1 lacks.
    EXPECT_EQ(IniFile::decode(QByteArray("Gr\xF6\xDF" "e \x80")), QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"));
    // A leading UTF-8 byte order mark is dropped.
    EXPECT_EQ(IniFile::decode(QByteArray("\xEF\xBB\xBF[A]")), QStringLiteral("[A]"));
    // Valid UTF-8 is not reread as two Latin-1 characters.
    EXPECT_EQ(IniFile::decode(QByteArray("\xC3\xA4")), QString::fromUtf8("\xC3\xA4"));
}

TEST(IniFile, ReadsFileAndTreatsMissingOrUnreadableAsEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // Combines a byte order mark, CRLF endings, blanks around '=' and a UTF-8 value with
    // differently cased lookup names.
    ASSERT_TRUE(writeTestFile(path, QByteArray("\xEF\xBB\xBF[Sec]\r\nKey = Stra\xC3\x9F" "e\r\n")));
    EXPECT_EQ(IniFile::load(path).value(QStringLiteral("SEC"), QStringLiteral("key")), QString::fromUtf8("Stra\xC3\x9F" "e"));

    const QString latin1 = dir.filePath(QStringLiteral("b.ini"));
    // The same content as single-byte text, exercising the decode fallback through load.
    ASSERT_TRUE(writeTestFile(latin1, QByteArray("[Sec]\nKey=Stra\xDF" "e\n")));
    EXPECT_EQ(IniFile::load(latin1).value(QStringLiteral("Sec"), QStringLiteral("Key")), QString::fromUtf8("Stra\xC3\x9F" "e"));

    const QString directory = dir.filePath(QStringLiteral("c.ini"));
    ASSERT_TRUE(QDir().mkpath(directory));
    // A missing file, a directory and an empty path each yield an empty IniFile rather than an
    // error, so value returns the given default.
    for (const QString& p : {dir.filePath(QStringLiteral("missing.ini")), directory, QString()}) {
        const IniFile ini = IniFile::load(p);
        EXPECT_TRUE(ini.sections().isEmpty()) << p.toStdString();
        EXPECT_EQ(ini.value(QStringLiteral("Sec"), QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
    }
}

} // namespace
