// The import program as a process of its own, as the editor starts it: on a database the
// test keeps open with changes pending, with station folders of which one fails, with a
// path of blanks and quotes, and with arguments it does not understand.
#include "FirebirdServer.h"
#include "SessionFixture.h"

#include "exporter/ExportPackage.h"
#include "exporter/ImportCommandLine.h"
#include "firebird/FbStatement.h"
#include "support/DatabaseDump.h"
#include "support/ImportProgramDir.h"
#include "support/TestDatabase.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>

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

    static QString run(const QString& mode, const QString& database) { return ImportCommandLine::argument(mode, database); }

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
        {QStringLiteral("[import=a]"), QStringLiteral("[distribute=b]")},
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

TEST_F(ImportProgramTest, AnExportFolderItCannotWriteInIsNamedWithTheReason)
{
    const QString database = openSavedDemo(QStringLiteral("line"));
    const QString exportDir = QDir(QFileInfo(database).absolutePath()).filePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(exportDir));
    TmpfsMount readOnly(exportDir, 64, TmpfsMount::ReadOnly);
    if (!readOnly.isMounted())
        GTEST_SKIP() << readOnly.failure().toStdString();

    const ToolResult result = program.run({run(ImportCommandLine::importMode, database)});
    EXPECT_EQ(result.exitCode, 1) << result.said();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("cannot write in the export folder %1: Read-only file system (30)").arg(exportDir)))
        << result.said();
    EXPECT_FALSE(result.errors.contains(QStringLiteral("another export"))) << result.said();
}

TEST_F(ImportProgramTest, WithoutTheStampRowTheMessageNamesItAndTheNextSaveAddsIt)
{
    const QString database = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("line1.fdb"));
    TestDatabase::execute(database, {QStringLiteral("delete from IDENT")});

    const ToolResult refused = program.run({run(ImportCommandLine::importMode, database)});
    EXPECT_EQ(refused.exitCode, 1) << refused.said();
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("no row in table IDENT"))) << refused.said();

    // The editor's save writes the row again, with the stamp of GUID.txt.
    ASSERT_TRUE(open(database));
    ASSERT_TRUE(db->SaveChanges());
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
    const QStringList rows = dumpDatabase(database).value(QStringLiteral("IDENT"));
    ASSERT_EQ(rows.size(), 1);
    QFile guid(QDir(QFileInfo(database).absolutePath()).filePath(QStringLiteral("GUID.txt")));
    ASSERT_TRUE(guid.open(QIODevice::ReadOnly));
    EXPECT_EQ(rows.first(), QString::fromLocal8Bit(guid.readAll()).remove(QChar(0)));

    const ToolResult exported = program.run({run(ImportCommandLine::importMode, database)});
    EXPECT_EQ(exported.exitCode, 0) << exported.said();
    EXPECT_TRUE(QFileInfo(packageOf(database)).isDir());
}

TEST_F(ImportProgramTest, FindingsInADamagedDatabaseAreLoggedAndDescribedAndItIsExportedAllTheSame)
{
    const QString database = openSavedDemo(QStringLiteral("line"));
    db->closeConnection();
    // A few kinds of damage, each made by one statement on the demo's rows.
    TestDatabase::execute(database, {
        QStringLiteral("update PART set NODE = 7 where PART = (select min(PART) from PART where NODE = 0)"),
        QStringLiteral("update PART set NODE = null where PART = (select max(PART) from PART where NODE = 0)"),
        QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (990001, 990002, 'lost', 0, 0, 0)"),
        QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (990003, 990004)"),
        QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (990005, 990006, 'orphan', '1234')"),
        QStringLiteral("update BOLTS_POSITION set POS_X = 1.5 where BOLT = (select min(BOLT) from BOLTS_POSITION)"),
        QStringLiteral("update AKTION_02 set TOOL = 990007 where VAR2 = (select min(VAR2) from AKTION_02 where SEQ = 1) and SEQ = 1"),
        QStringLiteral("insert into PART (PART, SHORT, NAME, NODE) values (990008, 'empty job', '', 1)"),
        QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (990008, 0, 99, 1)"),
        QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (990009, 9, ' Twice', 'T1')"),
        QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (990010, 9, 'twice ', 'T2')"),
    });
    const QStringList expected{
        QStringLiteral("(NODE 7)"),
        QStringLiteral("(NODE empty)"),
        QStringLiteral("job 990008 \"empty job\" has no tightening step"),
        QStringLiteral("action 990001 belongs to bolt 990002, which does not exist"),
        QStringLiteral("sequence step 990003 points at action 990004, which does not exist"),
        QStringLiteral("model 990005 \"orphan\" belongs to family 990006, which does not exist"),
        QStringLiteral("lies outside the picture (x 1.5"),
        QStringLiteral("names tool 990007, which does not exist"),
        QStringLiteral("the tool name \"Twice\" is used by 2 tools"),
    };

    const ToolResult result = program.run({run(ImportCommandLine::importMode, database)});
    ASSERT_EQ(result.exitCode, 0) << result.said();
    QFile file(QDir(packageOf(database)).filePath(QStringLiteral("station.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    QStringList described;
    for (const QJsonValue& finding : description.value(QStringLiteral("findings")).toArray())
        described.append(finding.toString());
    const QString log = logOf(database);
    for (const QString& finding : expected) {
        EXPECT_EQ(described.filter(finding).size(), 1) << finding.toStdString() << "\n" << described.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("finding: ")) && !log.split(QLatin1Char('\n')).filter(finding).isEmpty())
            << finding.toStdString();
    }
    EXPECT_TRUE(result.output.contains(QStringLiteral("%1 finding(s) in the database").arg(described.size()))) << result.said();

    // The entry of unknown kind is described as such, not as a group.
    int unknown = 0;
    std::function<void(const QJsonArray&)> walk = [&](const QJsonArray& level) {
        for (const QJsonValue& entry : level) {
            if (entry[QStringLiteral("kind")].toString() == QStringLiteral("unknown")) {
                ++unknown;
                EXPECT_FALSE(entry.toObject().contains(QStringLiteral("children")));
            }
            walk(entry[QStringLiteral("children")].toArray());
        }
    };
    walk(description.value(QStringLiteral("catalog"))[QStringLiteral("tree")].toArray());
    EXPECT_GE(unknown, 1);
}

// Its job in the recycle bin ("Halter alt") has no steps, which is no station's concern.
TEST_F(ImportProgramTest, TheUndamagedDemoHasNoFindings)
{
    const QString database = openSavedDemo(QStringLiteral("line"));
    const ToolResult result = program.run({run(ImportCommandLine::importMode, database)});
    ASSERT_EQ(result.exitCode, 0) << result.said();
    QFile file(QDir(packageOf(database)).filePath(QStringLiteral("station.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray findings = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("findings")).toArray();
    EXPECT_TRUE(findings.isEmpty()) << QJsonDocument(findings).toJson().toStdString();
}

// The demo station exported, changed by another program, exported again and distributed to
// three stations of which one holds a damaged copy: every station ends with the fresh package,
// each file verified.
TEST_F(ImportProgramTest, AChangeByAnotherProgramReachesEveryStationFreshAndVerified)
{
    const QString database = openSavedDemo(QStringLiteral("line"));
    QStringList stations;
    for (const char* name : {"one", "two", "three"}) {
        stations.append(dirPath(QStringLiteral("stations/") + QLatin1String(name)));
        ASSERT_TRUE(QDir().mkpath(stations.last()));
    }
    ASSERT_TRUE(program.writeIni(QStringLiteral("[DISTRIBUTE]\nSTATION1=%1\nSTATION2=%2\nSTATION3=%3\n").arg(stations[0], stations[1], stations[2])));
    const QString argument = run(ImportCommandLine::distributeMode, database);
    ToolResult result = program.run({run(ImportCommandLine::importMode, database)});
    ASSERT_EQ(result.exitCode, 0) << result.said();
    const QString first = packageOf(database);

    // Another program commits while the editor keeps the database open: no save, no new stamp.
    TestDatabase::execute(database, {QStringLiteral("update BOLT set NAME = 'changed elsewhere' where BOLT = (select min(BOLT) from BOLT)")});
    result = program.run({argument});
    ASSERT_EQ(result.exitCode, 0) << result.said();
    const QString fresh = first + QStringLiteral("-002");
    const QString name = QFileInfo(fresh).fileName();
    EXPECT_TRUE(result.output.contains(QStringLiteral("package %1 written").arg(fresh))) << result.said();
    EXPECT_TRUE(logOf(database).contains(QStringLiteral("the database differs from package %1").arg(first)));
    EXPECT_TRUE(result.output.contains(QStringLiteral("distributed to 3 of 3 stations"))) << result.said();

    // The copy of station 2 is cut short (a transfer broken off, a disk that failed).
    ASSERT_TRUE(QFile::resize(QDir(stations[1]).filePath(name + QStringLiteral("/station.json")), 10));
    result = program.run({argument});
    ASSERT_EQ(result.exitCode, 0) << result.said();
    EXPECT_TRUE(result.output.contains(QStringLiteral("package %1 exists already").arg(fresh))) << result.said();
    EXPECT_TRUE(result.output.contains(QStringLiteral("station 1 (%1): already there").arg(stations[0]))) << result.said();
    EXPECT_TRUE(result.output.contains(QStringLiteral("station 2 (%1): copied").arg(stations[1]))) << result.said();
    EXPECT_TRUE(result.output.contains(QStringLiteral("station 3 (%1): already there").arg(stations[2]))) << result.said();
    for (const QString& station : stations) {
        SCOPED_TRACE(station.toStdString());
        const ToolResult sums = runTool(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")}, QDir(station).filePath(name));
        EXPECT_EQ(sums.exitCode, 0) << sums.said();
        QFile description(QDir(station).filePath(name + QStringLiteral("/station.json")));
        ASSERT_TRUE(description.open(QIODevice::ReadOnly));
        EXPECT_TRUE(description.readAll().contains("changed elsewhere"));
    }
}

namespace {

// The package a run of the program wrote, from what it printed.
QString writtenPackage(const ToolResult& result)
{
    return QRegularExpression(QStringLiteral("package (.*) written")).match(result.output).captured(1);
}

QStringList changeLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("  ")))
            lines << line.trimmed();
    return lines;
}

} // namespace

TEST_F(ImportProgramTest, TwoPackagesOfTheDemoDifferInATargetABoltAndAMask)
{
    ASSERT_TRUE(QDir().mkpath(dirPath(QStringLiteral("line"))));
    const QString database = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("line/line1.fdb"));
    ASSERT_TRUE(open(database));
    ASSERT_TRUE(db->SaveChanges());
    const ToolResult first = program.run({run(ImportCommandLine::importMode, database)});
    ASSERT_EQ(first.exitCode, 0) << first.said();
    const QString before = writtenPackage(first);
    ASSERT_FALSE(before.isEmpty()) << first.said();
    // The first package has nothing before it to differ from.
    EXPECT_FALSE(first.output.contains(QStringLiteral("changes from"))) << first.said();

    const auto value = [this](const QString& sql) {
        FbStatement st(db->taGraficInterface(), sql);
        st.execute();
        return st.fetch() ? st.text(0).trimmed() : QString();
    };
    // An operation of one job only, the first bolt with a marker, and a model's mask.
    const QString operation = value(QStringLiteral(
        "select min(A.VAR1) from AKTION A where A.VAR1 in (select A2.VAR1 from AKTION A2 join BOLT B2 on B2.BOLT = A2.BOLT "
        "group by A2.VAR1 having count(distinct B2.PART) = 1)"));
    const QString operationJob = value(QStringLiteral("select min(B.PART) from AKTION A join BOLT B on B.BOLT = A.BOLT where A.VAR1 = ") + operation);
    const QString bolt = value(QStringLiteral("select min(BOLT) from BOLTS_POSITION"));
    const QString boltJob = value(QStringLiteral("select PART from BOLT where BOLT = ") + bolt);
    const auto jobName = [&](const QString& part) { return value(QStringLiteral("select trim(SHORT) from PART where PART = ") + part); };
    ASSERT_TRUE(db->runShowingErrors(QStringLiteral("update AKTION_01 set T = T + 1.5 where VAR1 = ") + operation));
    ASSERT_TRUE(db->runShowingErrors(QStringLiteral("update BOLTS_POSITION set POS_X = 0.25 where BOLT = ") + bolt));
    ASSERT_TRUE(db->runShowingErrors(QStringLiteral("update TOTALTYP set BARCODE = 'GT40LX?????" "' where TOTALTYP = 20")));
    ASSERT_TRUE(db->SaveChanges());
    const ToolResult second = program.run({run(ImportCommandLine::importMode, database)});
    ASSERT_EQ(second.exitCode, 0) << second.said();
    const QString after = writtenPackage(second);
    ASSERT_FALSE(after.isEmpty()) << second.said();
    ASSERT_NE(after, before);

    const ToolResult diff = program.run({QStringLiteral("[diff=%1,%2]").arg(before, after)});
    ASSERT_EQ(diff.exitCode, 0) << diff.said();
    const QStringList lines = changeLines(diff.output);
    ASSERT_EQ(lines.size(), 3) << diff.said();
    const auto expectLine = [&](const QString& pattern) {
        const QRegularExpression re(pattern);
        EXPECT_EQ(lines.filter(re).size(), 1) << pattern.toStdString() << "\n" << diff.said();
    };
    expectLine(QStringLiteral("^job \"%1\" \\(%2\\) / operation \".*\" \\(%3\\) / torque / target: ([0-9.]+) -> ([0-9.]+)$")
                   .arg(QRegularExpression::escape(jobName(operationJob)), operationJob, operation));
    expectLine(QStringLiteral("^job \"%1\" \\(%2\\) / bolt \".*\" \\(%3\\) / marker / x: [0-9.]+ -> 0\\.25$")
                   .arg(QRegularExpression::escape(jobName(boltJob)), boltJob, bolt));
    expectLine(QStringLiteral("^family \"Getriebe GT-40\" \\(2\\) / model \"GT-40 links\" \\(20\\) / barcode: \"GT40L\\?{6}\" -> \"GT40LX\\?{5}\"$"));
    const QRegularExpressionMatch target = QRegularExpression(QStringLiteral("target: ([0-9.]+) -> ([0-9.]+)$")).match(lines.filter(QStringLiteral("torque")).value(0));
    EXPECT_DOUBLE_EQ(target.captured(2).toDouble() - target.captured(1).toDouble(), 1.5);

    // The export told the same changes in its output and in the package's log.
    for (const QString& line : lines) {
        EXPECT_TRUE(second.output.contains(line)) << line.toStdString();
        EXPECT_TRUE(logOf(database).contains(line)) << line.toStdString();
    }
    // The package holds the station check, listed with its checksum.
    const ToolResult sums = runTool(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")}, after);
    EXPECT_EQ(sums.exitCode, 0) << sums.said();
    EXPECT_TRUE(sums.output.contains(ExportPackage::stationCheckFileName)) << sums.said();
    // The other way round, every change turns round.
    const ToolResult back = program.run({QStringLiteral("[diff=%1,%2]").arg(after, before)});
    EXPECT_EQ(changeLines(back.output).size(), 3) << back.said();
}

TEST_F(ImportProgramTest, APackageThatIsDamagedOrForeignIsRefusedWithTheReason)
{
    const QString database = openSavedDemo(QStringLiteral("line"));
    const ToolResult exported = program.run({run(ImportCommandLine::importMode, database)});
    ASSERT_EQ(exported.exitCode, 0) << exported.said();
    const QString good = writtenPackage(exported);
    ASSERT_FALSE(good.isEmpty());

    // A copy of the good package, changed by `damage`.
    int copies = 0;
    const auto damaged = [&](const std::function<void(const QString&)>& damage) {
        const QString folder = dirPath(QStringLiteral("copies/%1").arg(++copies));
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString& file : QDir(good).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(QDir(good).filePath(file), QDir(folder).filePath(file)));
        damage(folder);
        return folder;
    };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Describes `json` in the package with a matching checksum.
    const auto withDescription = [&](const QByteArray& json) {
        return damaged([&](const QString& folder) {
            write(QDir(folder).filePath(QStringLiteral("station.json")), json);
            const ToolResult sum = runTool(QStringLiteral("sha256sum"), {QStringLiteral("station.json")}, folder);
            write(QDir(folder).filePath(QStringLiteral("SHA256SUMS")), sum.output.toUtf8());
        });
    };
    const QString file = dirPath(QStringLiteral("a file"));
    write(file, "no package");
    const struct
    {
        QString package;
        QString reason;
    } cases[] = {
        {dirPath(QStringLiteral("nowhere")), QStringLiteral("does not exist")},
        {file, QStringLiteral("a package is a folder")},
        {damaged([](const QString& f) { QFile::remove(QDir(f).filePath(QStringLiteral("station.json"))); }), QStringLiteral("is no export package")},
        {damaged([&](const QString& f) {
             QFile json(QDir(f).filePath(QStringLiteral("station.json")));
             ASSERT_TRUE(json.open(QIODevice::ReadWrite));
             json.seek(json.size() / 2);
             json.write("X");
         }),
         QStringLiteral("does not match its checksum")},
        {damaged([&](const QString& f) { write(QDir(f).filePath(QStringLiteral("SHA256SUMS")), "nonsense\n"); }),
         QStringLiteral("lists no checksum")},
        {withDescription("{\"formatVersion\": 1, \"jobs\": [tru"), QStringLiteral("no readable description")},
        {withDescription("{\"name\": \"another program's file\"}"), QStringLiteral("no export package of this system")},
    };
    for (const auto& c : cases) {
        const ToolResult result = program.run({QStringLiteral("[diff=%1,%2]").arg(good, c.package)});
        EXPECT_EQ(result.exitCode, 1) << c.package.toStdString() << result.said();
        EXPECT_TRUE(result.errors.contains(c.reason)) << c.reason.toStdString() << "\n" << result.said();
        EXPECT_TRUE(result.output.isEmpty()) << result.said();
    }
    // Arguments of the mode that are not two folders are refused by name.
    for (const QString& argument : {QStringLiteral("[diff=%1]").arg(good), QStringLiteral("[diff=%1,%1,%1]").arg(good),
                                    QStringLiteral("[diff=,%1]").arg(good)}) {
        const ToolResult result = program.run({argument});
        EXPECT_EQ(result.exitCode, 2) << result.said();
        EXPECT_TRUE(result.errors.contains(QStringLiteral("diff takes two package folders"))) << result.said();
    }
}
