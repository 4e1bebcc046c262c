// The import program as a process of its own, as the editor starts it: on a database the
// test keeps open with changes pending, with station folders of which one fails, with a
// path of blanks and quotes, and with arguments it does not understand.
#include "FirebirdServer.h"
#include "SessionFixture.h"

#include "exporter/ExportPackage.h"
#include "exporter/ImportCommandLine.h"
#include "support/DatabaseDump.h"
#include "support/ImportProgramDir.h"
#include "support/TestDatabase.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFileInfo>

class ImportProgramTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_TRUE(program.isValid());
    }

    // A saved copy of the demo database in `folder`, held open by this test's session with a
    // change pending, as the editor holds it.
    QString openSavedDemo(const QString& folder)
    {
        EXPECT_TRUE(QDir().mkpath(dirPath(folder)));
        const QString path = copyOf(QStringLiteral("demo.fdb"), folder + QStringLiteral("/line1.fdb"));
        EXPECT_TRUE(open(path));
        EXPECT_TRUE(db->SaveChanges());
        EXPECT_TRUE(db->runShowingErrors(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'pending family')")));
        return path;
    }

    // The package folder of the stamp as committed.
    static QString packageOf(const QString& database)
    {
        const QStringList stamp = dumpDatabase(database).value(QStringLiteral("IDENT"));
        const QString name = ExportPackage::folderName(stamp.value(0));
        return QDir(QFileInfo(database).absolutePath()).filePath(QStringLiteral("export/") + name);
    }

    static QString logOf(const QString& database)
    {
        QFile log(QDir(QFileInfo(database).absolutePath()).filePath(QStringLiteral("export/ZarnImp.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    ImportProgramDir program;
};

TEST_F(ImportProgramTest, ArgumentsItDoesNotUnderstandGiveTheUsage)
{
    const QStringList cases[] = {
        {},
        {QStringLiteral("import")},
        {QStringLiteral("[export=/data/line1.fdb]")},
        {QStringLiteral("[import=]")},
        {QStringLiteral("--help")},
    };
    for (const QStringList& arguments : cases) {
        const ToolResult result = program.run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.errors.contains(QStringLiteral("usage:"))) << result.said();
    }
}

TEST_F(ImportProgramTest, ADatabaseThatDoesNotExistFailsAndLeavesNothing)
{
    const QString missing = dirPath(QStringLiteral("nowhere/line9.fdb"));
    const ToolResult result = program.run({ImportCommandLine::argument(ImportCommandLine::importMode, missing)});
    EXPECT_EQ(result.exitCode, 1) << result.said();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("does not exist"))) << result.said();
    EXPECT_FALSE(QFileInfo::exists(dirPath(QStringLiteral("nowhere"))));
}

TEST_F(ImportProgramTest, ExportsTheSavedStateOfADatabaseTheEditorHoldsOpen)
{
    const QString database = openSavedDemo(QStringLiteral("line"));
    const QMap<QString, QStringList> committed = dumpDatabase(database);

    const ToolResult result = program.run({ImportCommandLine::argument(ImportCommandLine::importMode, database)});
    ASSERT_EQ(result.exitCode, 0) << result.said();
    const QString package = packageOf(database);
    EXPECT_TRUE(result.output.contains(QStringLiteral("package %1 written").arg(package))) << result.said();
    EXPECT_TRUE(logOf(database).contains(QStringLiteral("package %1 written").arg(package)));

    const QString restored = dirPath(QStringLiteral("restored.fdb"));
    const ToolResult restore = runTool(QStringLiteral("gbak"), {QStringLiteral("-c"), QDir(package).filePath(QStringLiteral("station.fbk")), restored});
    ASSERT_EQ(restore.exitCode, 0) << restore.said();
    EXPECT_EQ(dumpDatabase(restored), committed);

    // Run again for the same save: nothing is written twice.
    const ToolResult again = program.run({ImportCommandLine::argument(ImportCommandLine::importMode, database)});
    EXPECT_EQ(again.exitCode, 0) << again.said();
    EXPECT_TRUE(again.output.contains(QStringLiteral("exists already"))) << again.said();
}

TEST_F(ImportProgramTest, DistributesToEveryStationAndReportsTheOneThatFailed)
{
    // Blanks and both kinds of quotes in the database's path.
    const QString database = openSavedDemo(QStringLiteral("line 1 'north' \"A\""));
    const QString one = dirPath(QStringLiteral("stations/one"));
    const QString two = dirPath(QStringLiteral("stations/two (not mounted)"));
    const QString three = dirPath(QStringLiteral("stations/three"));
    ASSERT_TRUE(QDir().mkpath(one));
    ASSERT_TRUE(QDir().mkpath(three));
    ASSERT_TRUE(program.writeIni(QStringLiteral("[DISTRIBUTE]\nSTATION1=%1\nSTATION2=%2\nSTATION3=%3\n").arg(one, two, three)));

    const QString argument = ImportCommandLine::argument(ImportCommandLine::distributeMode, database);
    const ToolResult result = program.run({argument});
    EXPECT_EQ(result.exitCode, 1) << result.said();
    const QString package = packageOf(database);
    const QString name = QFileInfo(package).fileName();
    for (const QString& station : {one, three}) {
        const ToolResult sums = runTool(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")}, QDir(station).filePath(name));
        EXPECT_EQ(sums.exitCode, 0) << station.toStdString() << sums.said();
    }
    EXPECT_FALSE(QFileInfo::exists(two));
    EXPECT_TRUE(result.output.contains(QStringLiteral("station 1 (%1): copied").arg(one))) << result.said();
    EXPECT_TRUE(result.output.contains(QStringLiteral("station 3 (%1): copied").arg(three))) << result.said();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("station 2 (%1): the folder %1 does not exist").arg(two))) << result.said();
    const QString log = logOf(database);
    EXPECT_TRUE(log.contains(QStringLiteral("error: station 2"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("distributed to 2 of 3 stations"))) << log.toStdString();

    // Once the share is there, the next run completes it; the others have the package already.
    ASSERT_TRUE(QDir().mkpath(two));
    const ToolResult retry = program.run({argument});
    EXPECT_EQ(retry.exitCode, 0) << retry.said();
    EXPECT_TRUE(retry.output.contains(QStringLiteral("station 1 (%1): already there").arg(one))) << retry.said();
    EXPECT_TRUE(retry.output.contains(QStringLiteral("station 2 (%1): copied").arg(two))) << retry.said();
}

TEST_F(ImportProgramTest, AFullStationDiskFailsThatStationOnly)
{
    const QString database = openSavedDemo(QStringLiteral("line"));
    const QString full = dirPath(QStringLiteral("stations/full"));
    const QString fine = dirPath(QStringLiteral("stations/fine"));
    ASSERT_TRUE(QDir().mkpath(fine));
    TmpfsMount disk(full, 128);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.failure().toStdString();
    ASSERT_TRUE(program.writeIni(QStringLiteral("[DISTRIBUTE]\nSTATION1=%1\nSTATION2=%2\n").arg(full, fine)));

    const ToolResult result = program.run({ImportCommandLine::argument(ImportCommandLine::distributeMode, database)});
    EXPECT_EQ(result.exitCode, 1) << result.said();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("station 1 (%1): cannot copy to").arg(full))) << result.said();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("(28)"))) << result.said();
    EXPECT_TRUE(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(result.output.contains(QStringLiteral("station 2 (%1): copied").arg(fine))) << result.said();
}

TEST_F(ImportProgramTest, ExportsADatabaseOfTheServerThroughTheServer)
{
    FirebirdServer server(settings.PASSWORD);
    if (!server.failure().isEmpty())
        GTEST_SKIP() << "Firebird server not available: " << server.failure().toStdString();
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    TestDatabase::execute(path, {QStringLiteral("update IDENT set GUID = 'saved on the server'")});
    ASSERT_TRUE(FirebirdServer::giveToServer(path));
    const QMap<QString, QStringList> saved = dumpDatabase(path);

    // The server's process could not write into the export folder: the backup comes through
    // the connection. User and password are the INI's defaults, which the server was given.
    const ToolResult result = program.run({ImportCommandLine::argument(ImportCommandLine::importMode, server.databaseName(path))});
    ASSERT_EQ(result.exitCode, 0) << result.said();
    const QString package = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("export/saved-on-the-server"));
    const QString restored = dirPath(QStringLiteral("restored.fdb"));
    const ToolResult restore = runTool(QStringLiteral("gbak"), {QStringLiteral("-c"), QDir(package).filePath(QStringLiteral("station.fbk")), restored});
    ASSERT_EQ(restore.exitCode, 0) << restore.said();
    EXPECT_EQ(dumpDatabase(restored), saved);
    EXPECT_FALSE(result.said().find("plumtrees") != std::string::npos);
}
