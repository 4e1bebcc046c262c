// The one argument the editor hands to the import program, and how the import program reads it.
#include "exporter/ImportCommandLine.h"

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
