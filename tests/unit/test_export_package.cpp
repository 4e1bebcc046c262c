// The export package of a save: a backup that restores to the committed state, a description
// that names every job and bolt, checksums, written once per save stamp.
#include "SessionFixture.h"

#include "exporter/ContentDigest.h"
#include "exporter/ExportError.h"
#include "exporter/ExportPackage.h"
#include "exporter/PackageName.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "support/DatabaseDump.h"
#include "support/ExternalTool.h"
#include "support/TestDatabase.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

namespace {

const QString user = QStringLiteral("SYSDBA");
const QString password = QStringLiteral("masterkey");

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class ExportPackageTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        path = copyOf(QStringLiteral("demo.fdb"));
        ASSERT_TRUE(open(path));
    }

    // The stamp as committed (the session's snapshot predates the save's own transaction).
    QString stamp() const
    {
        const QStringList rows = dumpDatabase(path).value(QStringLiteral("IDENT"));
        return rows.isEmpty() ? QString() : rows.first().trimmed();
    }

    ExportPackage package() const { return ExportPackage(path, user, password, QStringLiteral("windows-1252")); }

    ExportPackage::Result write()
    {
        log.clear();
        return package().write([this](const QString& line) { log.append(line); });
    }

    QString path;
    QStringList log;
};

TEST_F(ExportPackageTest, HoldsTheLastSaveWhileTheEditorKeepsChangesPending)
{
    ASSERT_TRUE(db->SaveChanges());
    const QString saved = stamp();
    ASSERT_FALSE(saved.isEmpty());
    // Work after the save stays pending in the session and is not part of the export.
    ASSERT_TRUE(db->runShowingErrors(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'pending family')")));
    ASSERT_TRUE(db->runShowingErrors(QStringLiteral("update BOLT set NAME = 'pending bolt'")));
    const QMap<QString, QStringList> committed = dumpDatabase(path);

    const ExportPackage::Result result = write();
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.stamp, saved);
    EXPECT_EQ(result.folder, QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("export/") + ExportPackage::folderName(saved)));
    EXPECT_EQ(QDir(result.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("SHA256SUMS"), QStringLiteral("station.fbk"), QStringLiteral("station.json")}));
    // Nothing else in the export folder but the package (no half-written one).
    EXPECT_EQ(QDir(package().exportFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(result.folder).fileName()});

    const ToolResult sums = runTool(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")}, result.folder);
    EXPECT_EQ(sums.exitCode, 0) << sums.said();

    // The backup restores to a database that holds exactly the committed rows.
    const QString restored = dirPath(QStringLiteral("restored.fdb"));
    const ToolResult restore = runTool(QStringLiteral("gbak"), {QStringLiteral("-c"), QDir(result.folder).filePath(QStringLiteral("station.fbk")), restored});
    ASSERT_EQ(restore.exitCode, 0) << restore.said();
    EXPECT_EQ(dumpDatabase(restored), committed);

    // The description names every job with every bolt of the committed state, and the stamp.
    const QJsonObject description = readJson(QDir(result.folder).filePath(QStringLiteral("station.json")));
    EXPECT_EQ(description.value(QStringLiteral("stamp")).toString(), saved);
    QMap<QString, QSet<QString>> described; // job -> "bolt id name"
    for (const QJsonValue& job : description.value(QStringLiteral("jobs")).toArray()) {
        QSet<QString>& bolts = described[job[QStringLiteral("name")].toString()];
        for (const QJsonValue& bolt : job[QStringLiteral("bolts")].toArray())
            bolts.insert(QStringLiteral("%1 %2").arg(bolt[QStringLiteral("bolt")].toInt()).arg(bolt[QStringLiteral("name")].toString()));
    }
    QMap<QString, QSet<QString>> stored;
    {
        auto connection = TestDatabase::connect(restored);
        FbTransaction& tr = connection->defaultTransaction();
        tr.start();
        FbStatement jobs(tr, QStringLiteral("select P.SHORT, B.BOLT, B.NAME from PART P left join BOLT B on B.PART = P.PART "
                                            "where P.NODE = 1"));
        jobs.execute();
        while (jobs.fetch()) {
            QSet<QString>& bolts = stored[jobs.text(0).trimmed()];
            if (!jobs.isNull(1))
                bolts.insert(QStringLiteral("%1 %2").arg(jobs.integer(1)).arg(jobs.text(2)));
        }
        tr.commit();
    }
    EXPECT_GE(stored.size(), 12);
    EXPECT_EQ(described, stored);
    EXPECT_FALSE(QJsonDocument(description).toJson().contains("pending"));
}

TEST_F(ExportPackageTest, APackageIsWrittenOncePerSave)
{
    ASSERT_TRUE(db->SaveChanges());
    const ExportPackage::Result first = write();
    ASSERT_TRUE(first.written);
    const QFileInfo backup(QDir(first.folder).filePath(QStringLiteral("station.fbk")));
    const QDateTime written = backup.lastModified();

    const ExportPackage::Result again = write();
    EXPECT_FALSE(again.written);
    EXPECT_EQ(again.folder, first.folder);
    EXPECT_EQ(QFileInfo(backup.filePath()).lastModified(), written);
    EXPECT_EQ(log.filter(QStringLiteral("exists already")).size(), 1) << log.join(QLatin1Char('\n')).toStdString();

    // The next save is the next package.
    TestDatabase::execute(path, {QStringLiteral("update IDENT set GUID = 'later save'")});
    const ExportPackage::Result next = write();
    EXPECT_TRUE(next.written);
    EXPECT_NE(next.folder, first.folder);
    EXPECT_TRUE(QFileInfo(first.folder).isDir());
}

TEST_F(ExportPackageTest, ADatabaseNeverSavedHasNoPackage)
{
    TestDatabase::execute(path, {QStringLiteral("update IDENT set GUID = ''")});
    EXPECT_THROW(write(), ExportError);
    EXPECT_FALSE(QFileInfo::exists(package().exportFolder()));
}

TEST_F(ExportPackageTest, AFullDiskLeavesNoPackageAndTheDatabaseAsItWas)
{
    // The database on a disk with room for little more than itself.
    const qint64 size = QFileInfo(path).size();
    TmpfsMount disk(dirPath(QStringLiteral("small")), int(size / 1024) + 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.failure().toStdString();
    db->closeConnection();
    const QString onDisk = QDir(disk.folder()).filePath(QStringLiteral("line1.fdb"));
    ASSERT_TRUE(QFile::copy(path, onDisk));
    path = onDisk;
    ASSERT_TRUE(open(path));
    ASSERT_TRUE(db->SaveChanges());
    const QMap<QString, QStringList> before = dumpDatabase(path);

    try {
        write();
        ADD_FAILURE() << "the export did not fail";
    } catch (const ExportError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("(28)"))) << error.text().toStdString();
    }
    EXPECT_TRUE(QDir(package().exportFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(dumpDatabase(path), before);
    EXPECT_TRUE(db->SaveChanges());
}

TEST_F(ExportPackageTest, AChangeWithoutANewStampIsANewPackageThatSortsAfterTheEarlierOne)
{
    ASSERT_TRUE(db->SaveChanges());
    const ExportPackage::Result first = write();
    ASSERT_TRUE(first.written);
    db->closeConnection();

    // Another program commits without a new stamp: the package of that stamp no longer
    // describes the database.
    TestDatabase::execute(path, {QStringLiteral("update BOLT set NAME = 'renamed elsewhere' where BOLT = (select min(BOLT) from BOLT)")});
    const ExportPackage::Result second = write();
    ASSERT_TRUE(second.written) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(second.stamp, first.stamp);
    EXPECT_EQ(QFileInfo(second.folder).fileName(), QFileInfo(first.folder).fileName() + QStringLiteral("-002"));
    EXPECT_EQ(log.filter(QStringLiteral("the database differs from package %1").arg(first.folder)).size(), 1)
        << log.join(QLatin1Char('\n')).toStdString();
    QFile description(QDir(second.folder).filePath(QStringLiteral("station.json")));
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    EXPECT_TRUE(description.readAll().contains("renamed elsewhere"));
    // The earlier package stays as it was written.
    EXPECT_TRUE(QFileInfo(first.folder).isDir());

    // Nothing changed since: the newest package is the database's.
    EXPECT_FALSE(write().written);
    EXPECT_EQ(log.filter(QStringLiteral("package %1 exists already").arg(second.folder)).size(), 1) << log.join(QLatin1Char('\n')).toStdString();

    // A change of a picture alone (which the description does not show) counts as well.
    TestDatabase::execute(path, {QStringLiteral("update PART set THUMBNAIL = null where PART = (select min(PART) from PART where THUMBNAIL is not null)")});
    const ExportPackage::Result third = write();
    EXPECT_TRUE(third.written);
    EXPECT_EQ(QFileInfo(third.folder).fileName(), QFileInfo(first.folder).fileName() + QStringLiteral("-003"));

    QStringList names = QDir(package().exportFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(names, (QStringList{QFileInfo(first.folder).fileName(), QFileInfo(second.folder).fileName(),
                                  QFileInfo(third.folder).fileName()}));
}

// A package written before the digest took its present form recorded the digest's SHA-256
// form only: the database is compared with it in that form, so an unchanged database is not
// written again, and a changed one still is.
TEST_F(ExportPackageTest, APackageWithTheEarlierFormOfTheDigestIsComparedInThatForm)
{
    ASSERT_TRUE(db->SaveChanges());
    const ExportPackage::Result first = write();
    ASSERT_TRUE(first.written);
    db->closeConnection();

    const QString descriptionFile = QDir(first.folder).filePath(QStringLiteral("station.json"));
    QJsonObject description = readJson(descriptionFile);
    EXPECT_TRUE(description.contains(ExportPackage::contentDigestKey));
    EXPECT_FALSE(description.contains(ExportPackage::sha256ContentDigestKey));
    // The description as the earlier export wrote it.
    description.remove(ExportPackage::contentDigestKey);
    {
        auto connection = TestDatabase::connect(path);
        FbTransaction& tr = connection->defaultTransaction();
        tr.startReadOnly();
        description.insert(QStringLiteral("contentDigest"), ContentDigest::sha256Of(tr));
        tr.rollback();
    }
    QFile file(descriptionFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(description).toJson());
    file.close();

    const ExportPackage::Result again = write();
    EXPECT_FALSE(again.written);
    EXPECT_EQ(again.folder, first.folder);
    EXPECT_EQ(log.filter(QStringLiteral("package %1 exists already").arg(first.folder)).size(), 1)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("differs")).isEmpty()) << log.join(QLatin1Char('\n')).toStdString();

    TestDatabase::execute(path, {QStringLiteral("update BOLT set NAME = 'renamed elsewhere' where BOLT = (select min(BOLT) from BOLT)")});
    const ExportPackage::Result second = write();
    EXPECT_TRUE(second.written);
    EXPECT_EQ(QFileInfo(second.folder).fileName(), QFileInfo(first.folder).fileName() + QStringLiteral("-002"));
    EXPECT_EQ(log.filter(QStringLiteral("the database differs from package %1").arg(first.folder)).size(), 1)
        << log.join(QLatin1Char('\n')).toStdString();
}

// A save by the editor while the export runs: the package is made again, of that save, with
// backup and description of one and the same state. The save lands as the description starts
// (its snapshot sees the new stamp) or after backup and description are written (only the
// stamp read at the end sees it; the export reads it in a snapshot of its own).
TEST_F(ExportPackageTest, ASaveDuringTheExportIsExportedInsteadOfTheSaveBefore)
{
    const struct
    {
        QString moment; // the log line at which the save commits
        QString stamp;
    } cases[] = {{QStringLiteral("reading the configuration"), QStringLiteral("saved while describing")},
                 {QStringLiteral("backup: "), QStringLiteral("saved after the backup")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment.toStdString());
        TestDatabase::execute(path, {QStringLiteral("update IDENT set GUID = 'the save before: %1'").arg(c.stamp)});
        bool saved = false;
        QStringList lines;
        const ExportPackage::Result result = package().write([&](const QString& line) {
            lines.append(line);
            if (!saved && line.startsWith(c.moment)) {
                saved = true;
                TestDatabase::execute(path, {QStringLiteral("update IDENT set GUID = '%1'").arg(c.stamp)});
            }
        });
        ASSERT_TRUE(saved);
        EXPECT_TRUE(result.written);
        EXPECT_EQ(result.stamp, c.stamp);
        EXPECT_EQ(QFileInfo(result.folder).fileName(), ExportPackage::folderName(c.stamp));
        EXPECT_EQ(lines.filter(QStringLiteral("saved during the export; starting again")).size(), 1)
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(readJson(QDir(result.folder).filePath(QStringLiteral("station.json"))).value(QStringLiteral("stamp")).toString(),
                  c.stamp);
        const QString restored = dirPath(QStringLiteral("restored-%1.fdb").arg(QString(c.stamp).replace(QLatin1Char(' '), QLatin1Char('-'))));
        const ToolResult restore =
            runTool(QStringLiteral("gbak"), {QStringLiteral("-c"), QDir(result.folder).filePath(QStringLiteral("station.fbk")), restored});
        ASSERT_EQ(restore.exitCode, 0) << restore.said();
        EXPECT_EQ(dumpDatabase(restored).value(QStringLiteral("IDENT")).value(0).trimmed(), c.stamp);
        EXPECT_TRUE(QDir(package().exportFolder()).entryList({QStringLiteral("*.partial")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

TEST_F(ExportPackageTest, ADatabaseWithoutTheStampRowIsRefusedNamingTheRow)
{
    db->closeConnection();
    TestDatabase::execute(path, {QStringLiteral("delete from IDENT")});
    try {
        write();
        ADD_FAILURE() << "exported without a stamp";
    } catch (const ExportError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("no row in table IDENT"))) << error.text().toStdString();
    }
}

TEST(ExportPackageName, IsTheStampsTimeInTheOrderYearMonthDay)
{
    const QLocale us(QStringLiteral("en_US"));
    const QLocale german(QStringLiteral("de_DE"));
    const struct {
        const char* stamp;
        QLocale locale;
        const char* folder;
    } cases[] = {
        {"12/13/26 11:25:58 AM UTC", us, "2026-12-13_11-25-58"},
        {"12/13/26 11:25:58 PM UTC", us, "2026-12-13_23-25-58"},
        {"1/2/27 12:00:01 AM Central European Standard Time", us, "2027-01-02_00-00-01"},
        {"13.12.26 05:41:33 MEZ", german, "2026-12-13_05-41-33"},
        // A stamp of another locale than this system's.
        {"13.12.26 05:41:33 CET", us, "2026-12-13_05-41-33"},
        // A stamp that is no time keeps its letters and digits.
        {"later save", us, "later-save"},
        {"../../etc/passwd", us, "etc-passwd"},
        {"C:\\data\\x", us, "C-data-x"},
        {"  -- ", us, ""},
        {"", us, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackageName::ofStamp(QString::fromUtf8(c.stamp), c.locale).toStdString(), c.folder) << c.stamp;

    // Stamps in the order of their times give names in the same order.
    const QStringList stamps{"9/30/26 11:59:59 PM UTC", "10/1/26 9:00:00 AM UTC", "10/1/26 10:00:00 AM UTC",
                             "10/1/26 1:00:00 PM UTC", "1/1/27 12:00:00 AM UTC"};
    QStringList names;
    for (const QString& stamp : stamps)
        names.append(PackageName::ofStamp(stamp, us));
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(sorted, names);
    // Later revisions of one stamp sort after it and before the next second.
    const QStringList revisions{PackageName::revision(names[1], 1), PackageName::revision(names[1], 2),
                                PackageName::revision(names[1], 10), PackageName::revision(names[1], 999), names[2]};
    sorted = revisions;
    sorted.sort();
    EXPECT_EQ(sorted, revisions);
    EXPECT_EQ(PackageName::revisionOf(names[1], revisions[2]), 10);
    EXPECT_EQ(PackageName::revisionOf(names[1], names[1]), 1);
    EXPECT_EQ(PackageName::revisionOf(names[1], names[2]), 0);
    EXPECT_EQ(PackageName::revisionOf(names[1], names[1] + QStringLiteral("-1")), 0);
}
