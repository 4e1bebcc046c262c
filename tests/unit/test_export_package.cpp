// The export package of a save: a backup that restores to the committed state, a description
// that names every job and bolt, checksums, written once per save stamp.
#include "SessionFixture.h"

#include "exporter/ExportError.h"
#include "exporter/ExportPackage.h"
#include "firebird/FbStatement.h"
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

TEST(ExportPackageName, IsTheStampsLettersAndDigits)
{
    const struct {
        const char* stamp;
        const char* folder;
    } cases[] = {
        {"12/13/25 5:41:33 AM", "12-13-25-5-41-33-AM"},
        {"13.12.2025 05:41:33", "13-12-2025-05-41-33"},
        {"../../etc/passwd", "etc-passwd"},
        {"C:\\data\\x", "C-data-x"},
        {"Mär 1", "M-r-1"},
        {"  -- ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportPackage::folderName(QString::fromUtf8(c.stamp)).toStdString(), c.folder) << c.stamp;
}
