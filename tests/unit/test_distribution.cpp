// Copying an export package to the station folders: whole packages only, one station's
// failure reported and not spreading to the others.
#include "base/IniFile.h"
#include "exporter/Distribution.h"
#include "support/TestFiles.h"
#include "support/TmpfsMount.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A file that cannot be opened yields a marker text in place of its content, which then shows up
// in the failure output.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Hidden and system entries are listed too, sorted by name, so a leftover temporary or partial
// file beside the package makes the list differ from the single package name.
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

    // A package of two files and their checksum list, as the export writes it.
    void writePackage(const QByteArray& content)
    {
        QDir(package).removeRecursively();
        const QByteArray backup = QByteArray(400 * 1024, 'b') + content;
        const QByteArray description = "{\"stamp\": \"" + content + "\"}";
        ASSERT_TRUE(writeTestFile(QDir(package).filePath(QStringLiteral("station.fbk")), backup));
        ASSERT_TRUE(writeTestFile(QDir(package).filePath(QStringLiteral("station.json")), description));
        const auto sum = [](const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); };
        ASSERT_TRUE(writeTestFile(QDir(package).filePath(QStringLiteral("SHA256SUMS")),
                                  sum(backup) + "  station.fbk\n" + sum(description) + "  station.json\n"));
    }

    // Only builds the folder path inside the temporary directory; nothing is created here.
    Distribution::Station station(const QString& name, int number = 1)
    {
        const QString folder = m_dir.filePath(name);
        return Distribution::Station{number, folder};
    }

    // The copy is expected in a subfolder named like the package, with all three files matching
    // byte for byte.
    void expectPackageAt(const QString& stationFolder)
    {
        const QString copy = QDir(stationFolder).filePath(QFileInfo(package).fileName());
        for (const QString& file : {QStringLiteral("station.fbk"), QStringLiteral("station.json"), QStringLiteral("SHA256SUMS")})
            EXPECT_EQ(contentOf(QDir(copy).filePath(file)), contentOf(QDir(package).filePath(file))) << file.toStdString();
    }

    QTemporaryDir m_dir;
    QString package;
};

// Only [DISTRIBUTE] counts, so STATION1 under GLOBAL is ignored. Keys are case-insensitive and
// values trimmed, so "station2 = /mnt/two " gives /mnt/two. The empty STATION3, the non-numeric
// STATIONX and OTHER are skipped, a relative folder is resolved against the given base, and the
// order is numeric, so 10 follows 4. A file without the section gives no stations.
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

// The second call finds an identical copy and copies nothing. After writePackage gives the same
// name new checksums, the copy is replaced, and the entry list shows no old copy left beside the
// new one.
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

// Each case damages a fresh good copy in its own folder, named after the case. The next call must
// copy again, and the call after that must find the copy already there. The last case replaces the
// copied folder with a plain file of the same name.
TEST_F(DistributionTest, ADamagedCopyIsNotAlreadyThereAndIsReplaced)
{
    const struct {
        const char* what;
        std::function<bool(const QString& copy)> damage;
    } cases[] = {
        {"description cut", [](const QString& copy) { return QFile::resize(QDir(copy).filePath(QStringLiteral("station.json")), 5); }},
        {"backup missing", [](const QString& copy) { return QFile::remove(QDir(copy).filePath(QStringLiteral("station.fbk"))); }},
        {"backup changed, same size",
         [](const QString& copy) {
             QFile file(QDir(copy).filePath(QStringLiteral("station.fbk")));
             // One byte is overwritten at offset 1000 in place, so the size stays the same and
             // only the checksums can reveal the change.
             return file.open(QIODevice::ReadWrite) && file.seek(1000) && file.write("x") == 1;
         }},
        {"checksum list missing", [](const QString& copy) { return QFile::remove(QDir(copy).filePath(QStringLiteral("SHA256SUMS"))); }},
        {"a folder in the copy's place", [](const QString& copy) { return QDir(copy).removeRecursively() && writeTestFile(copy, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Distribution::Station line = station(QString::fromUtf8(c.what));
        ASSERT_TRUE(QDir().mkpath(line.folder));
        ASSERT_TRUE(Distribution::copyTo(package, line).ok);
        ASSERT_TRUE(c.damage(QDir(line.folder).filePath(QFileInfo(package).fileName())));

        const Distribution::Outcome outcome = Distribution::copyTo(package, line);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(outcome.message, QStringLiteral("copied"));
        expectPackageAt(line.folder);
        EXPECT_EQ(entriesOf(line.folder), QStringList{QFileInfo(package).fileName()});
        EXPECT_EQ(Distribution::copyTo(package, line).message, QStringLiteral("already there"));
    }
}

// In the missing case there is no folder, and the failed copy must not create one. The other cases
// mount a tmpfs of the given size at the folder. 300 KiB is smaller than the 400 KiB backup, so
// writing runs out of space, and the expected message fragments are the parenthesised codes of a
// full and of a read-only disk. If a mount cannot be made, the test is skipped with the reason,
// and GTEST_SKIP also leaves any remaining cases unrun.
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
            // The folder must be empty afterwards, so a failed copy leaves no partial package
            // behind.
            EXPECT_TRUE(entriesOf(target.folder).isEmpty()) << entriesOf(target.folder).join(QLatin1Char(' ')).toStdString();
        }
    }
}

} // namespace
