// Copying an export package to the station folders: whole packages only, one station's
// failure reported and not spreading to the others.
#include "base/IniFile.h"
#include "exporter/Distribution.h"
#include "support/TestFiles.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class DistributionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        package = m_dir.filePath(QStringLiteral("export/13-12-2025-05-41-33"));
        writePackage("first");
    }

    void writePackage(const QByteArray& content)
    {
        QDir(package).removeRecursively();
        ASSERT_TRUE(writeTestFile(QDir(package).filePath(QStringLiteral("station.fbk")), QByteArray(400 * 1024, 'b') + content));
        ASSERT_TRUE(writeTestFile(QDir(package).filePath(QStringLiteral("station.json")), "{\"stamp\": \"" + content + "\"}"));
        ASSERT_TRUE(writeTestFile(QDir(package).filePath(QStringLiteral("SHA256SUMS")), "sums of " + content));
    }

    Distribution::Station station(const QString& name, int number = 1)
    {
        const QString folder = m_dir.filePath(name);
        return Distribution::Station{number, folder};
    }

    void expectPackageAt(const QString& stationFolder)
    {
        const QString copy = QDir(stationFolder).filePath(QFileInfo(package).fileName());
        for (const QString& file : {QStringLiteral("station.fbk"), QStringLiteral("station.json"), QStringLiteral("SHA256SUMS")})
            EXPECT_EQ(contentOf(QDir(copy).filePath(file)), contentOf(QDir(package).filePath(file))) << file.toStdString();
    }

    QTemporaryDir m_dir;
    QString package;
};

TEST(DistributionStations, AreTheNumberedKeysOfSectionDistribute)
{
    const IniFile ini = IniFile::fromText(QStringLiteral("[GLOBAL]\nSTATION1=/not/this\n"
                                                         "[DISTRIBUTE]\n"
                                                         "STATION10=/mnt/ten\n"
                                                         "station2 = /mnt/two \n"
                                                         "STATION1=/mnt/one\n"
                                                         "STATION3=\n"
                                                         "STATIONX=/mnt/x\n"
                                                         "OTHER=/mnt/other\n"
                                                         "STATION4=relative/four\n"));
    const QList<Distribution::Station> stations = Distribution::stations(ini, QStringLiteral("/opt/editor"));
    QStringList folders;
    QList<int> numbers;
    for (const Distribution::Station& s : stations) {
        folders.append(s.folder);
        numbers.append(s.number);
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 4, 10}));
    EXPECT_EQ(folders, (QStringList{"/mnt/one", "/mnt/two", "/opt/editor/relative/four", "/mnt/ten"}));
    EXPECT_TRUE(Distribution::stations(IniFile::fromText(QStringLiteral("[GLOBAL]\n")), QStringLiteral("/")).isEmpty());
}

TEST_F(DistributionTest, CopiesThePackageOnceAndReplacesAnOtherOneOfItsName)
{
    const Distribution::Station line = station(QStringLiteral("station one"));
    ASSERT_TRUE(QDir().mkpath(line.folder));

    Distribution::Outcome outcome = Distribution::copyTo(package, line);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("copied"));
    expectPackageAt(line.folder);
    EXPECT_EQ(entriesOf(line.folder), QStringList{QFileInfo(package).fileName()});

    outcome = Distribution::copyTo(package, line);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("already there"));

    // Another package under the same name (different checksums) is replaced as a whole.
    writePackage("second");
    outcome = Distribution::copyTo(package, line);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("copied"));
    expectPackageAt(line.folder);
    EXPECT_EQ(entriesOf(line.folder), QStringList{QFileInfo(package).fileName()});
}

TEST_F(DistributionTest, AStationThatCannotTakeThePackageFailsAndKeepsNoPart)
{
    struct Case {
        const char* what;
        int kilobytes; // 0: a plain folder (or none)
        TmpfsMount::Mode mode;
        const char* message;
    };
    const Case cases[] = {
        {"missing", 0, TmpfsMount::Writable, "does not exist"},
        {"full", 300, TmpfsMount::Writable, "(28)"},
        {"read-only", 1024, TmpfsMount::ReadOnly, "(30)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Distribution::Station target = station(QString::fromUtf8(c.what));
        std::unique_ptr<TmpfsMount> disk;
        if (c.kilobytes > 0) {
            disk = std::make_unique<TmpfsMount>(target.folder, c.kilobytes, c.mode);
            if (!disk->isMounted())
                GTEST_SKIP() << disk->failure().toStdString();
        }
        const Distribution::Outcome outcome = Distribution::copyTo(package, target);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.message))) << outcome.message.toStdString();
        if (c.kilobytes == 0) {
            EXPECT_FALSE(QFileInfo::exists(target.folder)); // a missing share is not replaced by a local folder
        } else {
            EXPECT_TRUE(entriesOf(target.folder).isEmpty()) << entriesOf(target.folder).join(QLatin1Char(' ')).toStdString();
        }
    }
}

} // namespace
