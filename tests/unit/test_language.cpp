/*
 * Tests how the program chooses and loads its language: a fixed table mapping primary language
 * numbers to codes, a default code derived from environment variables, the choice between a
 * station INI and the locale, loading a compiled message catalog and the views' INI texts,
 * rejection of path-like codes, and Qt's own translation. LanguageSetUp builds a fresh program
 * directory for each test and clears the process-wide Translation and ToolkitTexts state before
 * and after, so that one test's catalog does not leak into the next.
 */
#include "base/StationIni.h"
#include "base/LanguageTable.h"
#include "base/MoCatalog.h"
#include "base/Multilanguagesupport.h"
#include "base/SystemLanguage.h"
#include "base/ToolkitTexts.h"
#include "base/Translation.h"

#include "support/PoFile.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Row 126 lies past the end and yields primaryLanguage -1 instead of failing.
TEST(LanguageTable, HasTheRowsInOrder)
{
    ASSERT_EQ(LanguageTable::rowCount(), 126);
    EXPECT_EQ(LanguageTable::row(0).primaryLanguage, 0x36);
    EXPECT_STREQ(LanguageTable::row(0).code, "af");
    EXPECT_STREQ(LanguageTable::row(12).code, "bs");
    EXPECT_STREQ(LanguageTable::row(21).code, "hr");
    EXPECT_EQ(LanguageTable::row(125).primaryLanguage, 0x6A);
    EXPECT_STREQ(LanguageTable::row(125).code, "yo");
    EXPECT_EQ(LanguageTable::row(126).primaryLanguage, -1);
}

// Rows 12 "bs" and 21 "hr" share a number, so 0x1A gives "bs", the earlier row; numbers found in
// no row, including 0 and -1, give "en".
TEST(LanguageTable, FirstRowWins)
{
    const struct
    {
        int number;
        const char* code;
    } cases[] = {
        {0x1A, "bs"}, {0x3B, "smn"}, {0x2E, "dsb"}, {0x53, "kh"}, {0x07, "de"}, {0x03, "ca"},
        {0x09, "en"}, {0x0C, "fr"},  {0x00, "en"},  {0xFF, "en"}, {0x99, "en"}, {-1, "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageTable::codeForPrimaryLanguage(c.number), QString::fromLatin1(c.code)) << c.number;
}

// The locale language goes to its number and back to the first code with it: "hr" gives 0x1A, then
// "bs". Upper case "DE" is accepted; empty, "km" and "xx" give "en".
TEST(LanguageTable, LocaleLanguageMapsThroughItsNumber)
{
    const struct
    {
        const char* locale;
        const char* code;
    } cases[] = {
        {"hr", "bs"}, {"sr", "bs"}, {"bs", "bs"}, {"se", "smn"}, {"hsb", "dsb"}, {"de", "de"},
        {"DE", "de"}, {"km", "en"}, {"xx", "en"}, {"", "en"},    {"en", "en"},   {"ca", "ca"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageTable::codeForLocaleLanguage(QString::fromLatin1(c.locale)), QString::fromLatin1(c.code))
            << c.locale;
    EXPECT_EQ(LanguageTable::primaryLanguageForCode(QStringLiteral("hr")), 0x1A);
    EXPECT_EQ(LanguageTable::primaryLanguageForCode(QStringLiteral("zz")), -1);
}

// nullptr leaves a variable unset, while "" sets it empty; the emptyIsSkipped case tells the two
// apart.
struct EnvCase
{
    const char* name;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* code;   // default code
};

// The case as the test list names it.
inline void PrintTo(const EnvCase& c, std::ostream* os)
{
    *os << c.name;
}

class SystemLanguageCases : public ::testing::TestWithParam<EnvCase> {};

// Starts from an empty environment, so the result does not depend on the variables of the machine
// running the tests; only non-null values are inserted.
QProcessEnvironment environment(const char* language, const char* lcAll, const char* lcMessages, const char* lang)
{
    QProcessEnvironment env;
    const std::pair<const char*, const char*> vars[] = {
        {"LANGUAGE", language}, {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
    for (const auto& [name, value] : vars) {
        if (value)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    return env;
}

TEST_P(SystemLanguageCases, DefaultCode)
{
    const EnvCase& c = GetParam();
    EXPECT_EQ(SystemLanguage::defaultCode(environment(c.language, c.lcAll, c.lcMessages, c.lang)),
              QString::fromLatin1(c.code));
}

// The cases fix the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, skipping empty values. LANGUAGE is
// a colon-separated list whose first non-empty entry counts ("pt_BR:de" gives "pt", ":nl" gives
// "nl"), but a C or POSIX locale gives "en" even when LANGUAGE is set; unknown or path-like values
// also give "en".
const EnvCase kEnvCases[] = {
    {"nothing", nullptr, nullptr, nullptr, nullptr, "en"},
    {"lang", nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
    {"langModifier", nullptr, nullptr, nullptr, "de_DE.UTF-8@euro", "de"},
    {"langCroatian", nullptr, nullptr, nullptr, "hr_HR.UTF-8", "bs"},
    {"lcAllBeforeLang", nullptr, "fr_FR", nullptr, "de_DE", "fr"},
    {"lcMessagesBeforeLang", nullptr, nullptr, "it_IT", "de_DE", "it"},
    {"lcAllBeforeLcMessages", nullptr, "fr_FR", "it_IT", nullptr, "fr"},
    {"emptyIsSkipped", "", "", "", "de_DE", "de"},
    {"languageFirst", "sv", nullptr, nullptr, "de_DE.UTF-8", "sv"},
    {"languageList", "pt_BR:de", nullptr, nullptr, "de_DE.UTF-8", "pt"},
    {"languageListEmptyHead", ":nl", nullptr, nullptr, "de_DE.UTF-8", "nl"},
    {"languageAlone", "de", nullptr, nullptr, nullptr, "de"},
    {"cLocale", nullptr, nullptr, nullptr, "C", "en"},
    {"cUtf8", nullptr, "C.UTF-8", nullptr, "de_DE", "en"},
    {"posix", nullptr, nullptr, "POSIX", nullptr, "en"},
    {"languageIgnoredInC", "de", "C.UTF-8", nullptr, nullptr, "en"},
    {"unknown", nullptr, nullptr, nullptr, "xx_XX", "en"},
    {"pathLike", "../x", nullptr, nullptr, nullptr, "en"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SystemLanguageCases, ::testing::ValuesIn(kEnvCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Territory, encoding and modifier are stripped ("de_DE.UTF-8@euro" gives "de"); C and POSIX have
// no language and give an empty string.
TEST(SystemLanguage, LanguageOfLocale)
{
    EXPECT_EQ(SystemLanguage::languageOfLocale(QStringLiteral("de_DE.UTF-8@euro")), QStringLiteral("de"));
    EXPECT_EQ(SystemLanguage::languageOfLocale(QStringLiteral("C")), QString());
    EXPECT_EQ(SystemLanguage::languageOfLocale(QStringLiteral("POSIX")), QString());
    EXPECT_EQ(SystemLanguage::languageOfLocale(QStringLiteral("sr@latin")), QStringLiteral("sr"));
}

// A program directory with local.ini, station INI and language files as a test needs them.
class LanguageSetUp : public ::testing::Test
{
protected:
    // m_german sets only LANG, so without a station INI the choice falls back to German. Both text
    // stores are cleared because earlier tests may have loaded a catalog.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_programDir = m_dir.path() + QStringLiteral("/prog/");
        m_templates = m_programDir + QStringLiteral("tables/templates/");
        ASSERT_TRUE(QDir().mkpath(m_templates));
        m_german = environment(nullptr, nullptr, nullptr, "de_DE.UTF-8");
        Translation::clear();
        ToolkitTexts::instance().clear();
    }
    // Cleared again so later tests start from the English texts.
    void TearDown() override
    {
        Translation::clear();
        ToolkitTexts::instance().clear();
    }
    // Writes the default station INI under tables/templates, the one used when local.ini names
    // none.
    void writeStation(const QByteArray& language)
    {
        ASSERT_TRUE(writeTestFile(m_templates + QStringLiteral("station.ini"), "[GENERAL]\nLANGUAGE=" + language + "\n"));
    }
    // Compiles a one-entry PO with a UTF-8 header and copies it as operation_guide_<code>.mo; the
    // old file is removed first because QFile::copy does not overwrite an existing target.
    void writeCatalog(const QString& code, const QByteArray& translationOfJobs)
    {
        QString error;
        const QString mo = compilePo(m_dir.path(), QStringLiteral("cat_") + code,
                                     "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                     "msgid \"Jobs\"\nmsgstr \"" + translationOfJobs + "\"\n",
                                     {}, &error);
        ASSERT_FALSE(mo.isEmpty()) << error.toStdString();
        const QString target = m_templates + QStringLiteral("operation_guide_") + code + QStringLiteral(".mo");
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(mo, target));
    }

    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_templates;
    QProcessEnvironment m_german;
};

// SelectLanguage chooses "de" before any catalog exists; after loading, an untranslated msgid
// comes back unchanged and _("") stays empty instead of returning the catalog header.
TEST_F(LanguageSetUp, NoStationIniGermanLocaleGivesGerman)
{
    EXPECT_EQ(SelectLanguage(QStringLiteral("EDITOR"), m_programDir, m_german), QStringLiteral("de"));

    writeCatalog(QStringLiteral("de"), "Auftr\xC3\xA4ge");
    EXPECT_EQ(SetUpLanguage(m_programDir, m_german), QStringLiteral("de"));
    EXPECT_EQ(Translation::language(), QStringLiteral("de"));
    EXPECT_EQ(_("Jobs"), QString::fromUtf8("Auftr\xC3\xA4ge"));
    EXPECT_EQ(_("Tools"), QStringLiteral("Tools"));
    EXPECT_EQ(_(""), QString());
}

TEST_F(LanguageSetUp, StationIniLanguageWinsOverLocale)
{
    writeStation("fr");
    EXPECT_EQ(SelectLanguage(QStringLiteral("EDITOR"), m_programDir, m_german), QStringLiteral("fr"));

    writeCatalog(QStringLiteral("de"), "Auftr\xC3\xA4ge");
    writeCatalog(QStringLiteral("fr"), "Travaux");
    EXPECT_EQ(SetUpLanguage(m_programDir, m_german), QStringLiteral("fr"));
    EXPECT_EQ(_("Jobs"), QStringLiteral("Travaux"));
}

// A code absent from the language table is still returned as written; with no catalog for it the
// texts stay English.
TEST_F(LanguageSetUp, StationIniValueTakenAsItIs)
{
    writeStation("xx");
    EXPECT_EQ(SelectLanguage(QStringLiteral("EDITOR"), m_programDir, m_german), QStringLiteral("xx"));
    EXPECT_EQ(SetUpLanguage(m_programDir, m_german), QStringLiteral("xx"));
    EXPECT_EQ(_("Jobs"), QStringLiteral("Jobs"));   // no file: English
}

// A station INI without the key falls back to the environment, and an empty environment gives
// "en".
TEST_F(LanguageSetUp, StationIniWithoutLanguageKeyGivesDefault)
{
    ASSERT_TRUE(writeTestFile(m_templates + QStringLiteral("station.ini"), "[GENERAL]\nOTHER=1\n"));
    EXPECT_EQ(SelectLanguage(QStringLiteral("EDITOR"), m_programDir, m_german), QStringLiteral("de"));
    EXPECT_EQ(SelectLanguage(QStringLiteral("EDITOR"), m_programDir, QProcessEnvironment()), QStringLiteral("en"));
}

// INIFILE in local.ini's [EDITOR] section, with a backslash and relative to the program directory,
// names the station INI; its lower-case section and key are still read.
TEST_F(LanguageSetUp, StationIniFoundThroughLocalIni)
{
    ASSERT_TRUE(writeTestFile(m_programDir + QStringLiteral("local.ini"), "[EDITOR]\nINIFILE=cfg\\line2.ini\n"));
    ASSERT_TRUE(writeTestFile(m_programDir + QStringLiteral("cfg/line2.ini"), "[general]\nlanguage=it\n"));
    writeStation("fr");   // the default file is not used any more
    EXPECT_EQ(SelectLanguage(QStringLiteral("EDITOR"), m_programDir, m_german), QStringLiteral("it"));
}

// The two directories make the "de/../../x" paths resolve on disk, as the asserts confirm. Each
// code must still be returned as set while neither the catalog nor the view texts load.
TEST_F(LanguageSetUp, PathCharactersInCodeLoadNothing)
{
    // Files a path-like code could reach: a catalog and a view-text INI outside tables/templates.
    QString error;
    const QString mo = compilePo(m_dir.path(), QStringLiteral("evil"),
                                 "msgid \"Jobs\"\nmsgstr \"HACKED\"\n", {}, &error);
    ASSERT_FALSE(mo.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(m_templates + QStringLiteral("operation_guide_de")));
    ASSERT_TRUE(QDir().mkpath(m_templates + QStringLiteral("devex_language_de")));
    ASSERT_TRUE(QFile::copy(mo, m_programDir + QStringLiteral("tables/x.mo")));
    ASSERT_TRUE(writeTestFile(m_programDir + QStringLiteral("tables/x.ini"), "[Evil]\nk=HACKED\n"));
    // Without the guard, code "de/../../x" would reach both files.
    ASSERT_TRUE(QFile::exists(m_templates + QStringLiteral("operation_guide_de/../../x.mo")));
    ASSERT_TRUE(QFile::exists(m_templates + QStringLiteral("devex_language_de/../../x.ini")));

    for (const char* code : {"../x", "/etc/passwd", "de/../../x", "..\\x", "de\\..\\..\\x", "..", "d e", "de.x"}) {
        writeStation(code);
        EXPECT_EQ(SetUpLanguage(m_programDir, m_german), QString::fromLatin1(code));
        EXPECT_EQ(_("Jobs"), QStringLiteral("Jobs")) << code;
        EXPECT_FALSE(Translation::catalog().isValid()) << code;
        EXPECT_FALSE(ToolkitTexts::instance().isLoaded()) << code;
        EXPECT_EQ(toolkitText(QStringLiteral("k"), QStringLiteral("English")), QStringLiteral("English")) << code;
    }
}

// Accepted codes may hold "_", "@" and "-"; rejected are empty codes, dots, slashes, backslashes,
// spaces, a newline, a file extension and an overlong code.
TEST_F(LanguageSetUp, SafeCodes)
{
    for (const char* code : {"de", "pt_BR", "sr@latin", "zh-CN", "smn"})
        EXPECT_TRUE(isSafeLanguageCode(QString::fromLatin1(code))) << code;
    for (const char* code : {"", "..", "../x", "/x", "a\\b", "d e", "de.mo", "a\nb", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})
        EXPECT_FALSE(isSafeLanguageCode(QString::fromLatin1(code))) << code;
}

// Only the first section counts: keys match regardless of case (SCANCEL), a key missing there
// (sFilter) falls back to English although [French] has it, and an empty value falls back as well.
TEST_F(LanguageSetUp, ToolkitTextsFromFirstSectionWithEnglishFallback)
{
    writeStation("de");
    ASSERT_TRUE(writeTestFile(m_templates + QStringLiteral("devex_language_de.ini"),
                              "; texts of the views\n[German]\nsOk=OK\nsCancel=Abbrechen\nsEmpty=\n"
                              "[French]\nsCancel=Annuler\nsFilter=Filtre\n"));
    SetUpLanguage(m_programDir, m_german);
    ASSERT_TRUE(ToolkitTexts::instance().isLoaded());
    EXPECT_EQ(ToolkitTexts::instance().language(), QStringLiteral("German"));
    EXPECT_EQ(toolkitText(QStringLiteral("SCANCEL"), QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
    EXPECT_EQ(toolkitText(QStringLiteral("sFilter"), QStringLiteral("Filter")), QStringLiteral("Filter"));
    EXPECT_EQ(toolkitText(QStringLiteral("sEmpty"), QStringLiteral("Empty")), QStringLiteral("Empty"));

    // A language without such a file leaves the English texts.
    writeStation("fr");
    SetUpLanguage(m_programDir, m_german);
    EXPECT_FALSE(ToolkitTexts::instance().isLoaded());
    EXPECT_EQ(toolkitText(QStringLiteral("sCancel"), QStringLiteral("Cancel")), QStringLiteral("Cancel"));
}

// Skipped where Qt ships no German catalog; installing Qt's translator needs a QCoreApplication,
// and switching to "en" must remove it again.
TEST_F(LanguageSetUp, QtOwnTranslationIsInstalledWhenItExists)
{
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFile::exists(qm))
        GTEST_SKIP() << "no qtbase_de.qm on this machine";
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    writeStation("de");
    SetUpLanguage(m_programDir, m_german);
    // "&Yes" of the message box buttons, as Qt's own German catalog has it.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));

    writeStation("en");
    SetUpLanguage(m_programDir, m_german);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

// Without a catalog the chosen code is still "de", but the texts stay English.
TEST_F(LanguageSetUp, MissingCatalogLeavesEnglish)
{
    EXPECT_EQ(SetUpLanguage(m_programDir, m_german), QStringLiteral("de"));
    EXPECT_FALSE(Translation::catalog().isValid());
    EXPECT_EQ(_("Jobs"), QStringLiteral("Jobs"));
}

// Uses the catalog the build placed in the program directory and is skipped when a station INI
// there would choose the language. It clears Translation itself because it has no fixture.
TEST(GermanCatalog, BuiltCatalogTranslatesKeyWords)
{
    Translation::clear();
    QProcessEnvironment env;
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    // The build put the catalog into the program's directory; no station INI there.
    const QString programDir = QStringLiteral(OGE_PROGRAM_DIR);
    ASSERT_TRUE(QFile::exists(programDir + QStringLiteral("/tables/templates/operation_guide_de.mo")));
    QString station;
    if (StationIniPath(QStringLiteral("EDITOR"), &station, programDir))
        GTEST_SKIP() << "a station INI in the build's program directory chooses the language";
    EXPECT_EQ(SetUpLanguage(programDir, env), QStringLiteral("de"));
    EXPECT_EQ(_("Families"), QStringLiteral("Familien"));
    EXPECT_EQ(_("Tools"), QStringLiteral("Werkzeuge"));
    EXPECT_EQ(_("check torque"), QStringLiteral("Nachanzug"));
    EXPECT_EQ(_("No connection to the database!\n"), QStringLiteral("Keine Verbindung zur Datenbank!\n"));
    EXPECT_EQ(_(""), QString());
    Translation::clear();
}

} // namespace
