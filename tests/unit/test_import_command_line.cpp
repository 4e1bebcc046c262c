// The one argument the editor hands to the import program, and how the import program reads it.
#include "exporter/ImportCommandLine.h"
#include "base/MoCatalog.h"
#include "base/Translation.h"

#include <gtest/gtest.h>

namespace {

struct ArgumentCase {
    const char* mode;
    const char* name;
    const char* argument;
};

const ArgumentCase argumentCases[] = {
    {"import", "/data/line1.fdb", "[import=/data/line1.fdb]"},
    {"distribute", "/data/line1.fdb", "[distribute=/data/line1.fdb]"},
    {"import", "127.0.0.1:D:\\data\\line1.fdb", "[import=127.0.0.1:D:\\data\\line1.fdb]"},
    {"distribute", "127.0.0.1:D:\\data\\line1.fdb", "[distribute=127.0.0.1:D:\\data\\line1.fdb]"},
    {"distribute", "/data/my line's \"1\"/a=b].fdb", "[distribute=/data/my line's \"1\"/a=b].fdb]"},
};

TEST(ImportCommandLine, ArgumentIsModeAndNameAsHeld)
{
    for (const ArgumentCase& c : argumentCases) {
        const QString argument = ImportCommandLine::argument(QString::fromUtf8(c.mode), QString::fromUtf8(c.name));
        EXPECT_EQ(argument.toStdString(), c.argument);
        // The import program reads back what the editor wrote.
        const ImportCommandLine::Request request = ImportCommandLine::parse({argument});
        EXPECT_EQ(request.mode.toStdString(), c.mode) << c.argument;
        EXPECT_EQ(request.databaseName.toStdString(), c.name) << c.argument;
    }
}

struct ParseCase {
    QStringList arguments;
    const char* mode; // empty: not understood
    const char* name;
};

TEST(ImportCommandLine, ReadsOnlyTheTwoModesWithAName)
{
    const ParseCase cases[] = {
        {{}, "", ""},
        {{"import=/a.fdb"}, "", ""},
        {{"[import=/a.fdb"}, "", ""},
        {{"[import/a.fdb]"}, "", ""},
        {{"[export=/a.fdb]"}, "", ""},
        {{"[IMPORT=/a.fdb]"}, "", ""},
        {{"[import=]"}, "", ""},
        {{"[import=  ]"}, "", ""},
        {{"[import=\"\"]"}, "", ""},
        {{"[import=/a.fdb]", "extra"}, "", ""},
        {{"-h"}, "", ""},
        // Two requests are refused, not read as one database named "a] [distribute=b".
        {{"[import=a]", "[distribute=b]"}, "", ""},
        {{"[import=a] [distribute=b]"}, "", ""},
        {{"[distribute=a]", "[import=b]"}, "", ""},
        {{"[import=a][import=b]"}, "", ""},
        // A bracket inside a name is still part of it.
        {{"[import=/data/a] [b].fdb]"}, "import", "/data/a] [b].fdb"},
        {{"[import=/a.fdb]"}, "import", "/a.fdb"},
        // A name a shell split at its blank is joined again; quotes around it are dropped.
        {{"[distribute=/my", "station/a.fdb]"}, "distribute", "/my station/a.fdb"},
        {{"[distribute=\"/my station/a.fdb\"]"}, "distribute", "/my station/a.fdb"},
        {{"[import=\"/a.fdb]"}, "import", "\"/a.fdb"},
    };
    for (const ParseCase& c : cases) {
        const ImportCommandLine::Request request = ImportCommandLine::parse(c.arguments);
        const std::string shown = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(request.mode.toStdString(), c.mode) << shown;
        EXPECT_EQ(request.isValid(), *c.mode != '\0') << shown;
        if (request.isValid()) {
            EXPECT_EQ(request.databaseName.toStdString(), c.name) << shown;
        }
    }
}

// What a run of the import program that ended with `exitCode`, having printed `output` and
// `errors`, is told as.
struct OutcomeCase {
    const char* mode;
    int exitCode;
    const char* output;
    const char* errors;
    const char* outcome;
};

void expectOutcomes(std::initializer_list<OutcomeCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(ImportCommandLine::outcome(QString::fromUtf8(c.mode), c.exitCode, QString::fromUtf8(c.output),
                                             QString::fromUtf8(c.errors))
                      .toStdString(),
                  c.outcome)
            << c.output;
}

TEST(ImportCommandLine, OutcomeIsThePackageTheStationsOrTheErrors)
{
    expectOutcomes({
        {"import", 0, "import of /d/a.fdb\nbacking up /d/a.fdb\npackage /d/export/2026-12-13_11-25-58 written\n", "",
         "package /d/export/2026-12-13_11-25-58 written"},
        {"import", 0, "package /d/export/x exists already\n", "", "package /d/export/x exists already"},
        {"distribute", 0, "package /d/export/x written\n2 finding(s) in the database, written into station.json; exported all the same\n"
                          "station 1 (/s1): copied\ndistributed to 1 of 1 stations\n", "",
         "package /d/export/x written; 2 finding(s) in the database, written into station.json; exported all the same; "
         "distributed to 1 of 1 stations"},
        {"distribute", 1, "package /d/export/x written\nstation 1 (/s1): copied\ndistributed to 1 of 2 stations\n",
         "station 2 (/s2): the folder /s2 does not exist\n",
         "station 2 (/s2): the folder /s2 does not exist; package /d/export/x written; distributed to 1 of 2 stations"},
        {"distribute", 1, "distribute of /d/a.fdb\n", "section DISTRIBUTE of /p/ZarnImp.ini names no station folder\n",
         "section DISTRIBUTE of /p/ZarnImp.ini names no station folder"},
        {"import", 2, "", "", "ZarnImp ended with exit code 2"},
        {"import", -1, "backing up /d/a.fdb\n", "", "ZarnImp ended abnormally"},
    });
}

// A German planner reads the outcome in German; what the program says of a failure stays in
// its own words.
TEST(ImportCommandLine, TheOutcomeIsToldInThePlannersLanguage)
{
    Translation::setCatalog(MoCatalog::fromFile(QStringLiteral(OGE_PROGRAM_DIR "/tables/templates/operation_guide_de.mo")),
                            QStringLiteral("de"));
    expectOutcomes({
        {"import", 0, "backing up /d/a.fdb\npackage /d/export/2026-12-13_11-25-58 written\n", "",
         "Paket /d/export/2026-12-13_11-25-58 geschrieben"},
        {"import", 0, "package /d/my package written/x exists already\n", "",
         "Paket /d/my package written/x gibt es schon"},
        {"distribute", 1, "package /d/x written\n2 finding(s) in the database, written into station.json; exported all the same\n"
                          "distributed to 1 of 2 stations\n",
         "station 2 (/s2): the folder /s2 does not exist\n",
         "station 2 (/s2): the folder /s2 does not exist; Paket /d/x geschrieben; 2 Befund(e) in der Datenbank, in "
         "station.json festgehalten; trotzdem exportiert; an 1 von 2 Stationen verteilt"},
        {"import", 0, "", "", "exportiert"},
        {"import", 2, "", "", "ZarnImp endete mit dem R\xC3\xBC" "ckgabewert 2"},
    });
    Translation::clear();
}

TEST(ImportCommandLine, ProgramLiesInTheProgramDirectory)
{
    EXPECT_EQ(ImportCommandLine::programPath(QStringLiteral("/opt/editor/")).toStdString(),
              (QStringLiteral("/opt/editor/") + ImportCommandLine::programFileName()).toStdString());
#ifdef Q_OS_WIN
    EXPECT_EQ(ImportCommandLine::programFileName().toStdString(), "ZarnImp.exe");
#else
    EXPECT_EQ(ImportCommandLine::programFileName().toStdString(), "ZarnImp");
#endif
}

} // namespace
