// Card pictures kept on disk: found again under their key only, bounded, damaged files
// ignored and replaced, an unusable folder leaves the cache empty.
#include "pictures/CardPictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Size of every test picture; it is also part of each key.
const QSize kCard(176, 132);

// All fields but part and blobId are fixed, and both of those follow part, so keyOf(5) and
// keyOf(6) differ in two fields.
CardPictureKey keyOf(int part)
{
    CardPictureKey key;
    key.database = 0x1234567890ull;
    key.part = part;
    key.writer = 71;
    key.blobId = 0x100000000ull + quint64(part);
    key.length = 960066;
    key.size = kCard;
    return key;
}

// One white pixel at (3, 4) keeps the picture from being a single colour, so a shifted or flipped
// read would compare unequal.
QImage picture(QColor colour)
{
    QImage image(kCard, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixelColor(3, 4, Qt::white);
    return image;
}

// Only the *.card names count as cache entries.
QStringList cacheFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.card")}, QDir::Files);
}

} // namespace

TEST(CardPictureFiles, FindsAPictureUnderItsWholeKeyOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("cards"));
    // The limit is 8 MiB, far above the one picture written here.
    CardPictureFiles files(folder, 8 * 1024 * 1024);
    ASSERT_TRUE(files.write(keyOf(5), picture(Qt::red)));
    EXPECT_EQ(files.read(keyOf(5)), picture(Qt::red));
    // Another session's object finds it too.
    EXPECT_EQ(CardPictureFiles(folder).read(keyOf(5)), picture(Qt::red));

    // Any field of the key that differs is another picture.
    const std::function<void(CardPictureKey&)> changes[] = {
        [](CardPictureKey& k) { k.part = 6; },        [](CardPictureKey& k) { k.blobId += 1; },
        [](CardPictureKey& k) { k.length -= 2; },     [](CardPictureKey& k) { k.writer += 1; },
        [](CardPictureKey& k) { k.database ^= 1; },   [](CardPictureKey& k) { k.size = QSize(88, 66); },
    };
    for (const auto& change : changes) {
        CardPictureKey other = keyOf(5);
        change(other);
        EXPECT_NE(other.fileName(), keyOf(5).fileName());
        EXPECT_TRUE(files.read(other).isNull());
    }
    // A new picture under the same key replaces the old one.
    ASSERT_TRUE(files.write(keyOf(5), picture(Qt::blue)));
    EXPECT_EQ(files.read(keyOf(5)), picture(Qt::blue));
    EXPECT_EQ(cacheFiles(folder).size(), 1);
    // Nothing but whole files lies in the folder (no file being written is left over).
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST(CardPictureFiles, StaysWithinItsBoundDroppingTheLeastRecentlyUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The test counts each file as 64 bytes plus 4 bytes per pixel: 64 + 176 × 132 × 4 = 92992, so
    // the limit holds ten files.
    const qint64 oneFile = 64 + qint64(kCard.width()) * kCard.height() * 4;
    const qint64 limit = oneFile * 10;
    CardPictureFiles files(dir.path(), limit);
    for (int part = 1; part <= 8; ++part)
        ASSERT_TRUE(files.write(keyOf(part), picture(QColor(part * 20, 0, 0))));
    for (int part = 9; part <= 30; ++part) {
        ASSERT_TRUE(files.write(keyOf(part), picture(QColor(0, part * 5, 0))));
        // Pauses keep each write and read apart in time, so the order of last use is clear.
        QThread::msleep(5);
        ASSERT_FALSE(files.read(keyOf(1)).isNull()) << part; // used again and again: kept
        QThread::msleep(5);
    }
    qint64 onDisk = 0;
    for (const QFileInfo& file : QDir(dir.path()).entryInfoList(QDir::Files))
        onDisk += file.size();
    EXPECT_LE(onDisk, limit);
    EXPECT_EQ(files.bytesHeld(), onDisk);
    // Writing 30 pictures into room for ten must drop some, yet at least five stay.
    EXPECT_GE(cacheFiles(dir.path()).size(), 5);
    EXPECT_EQ(files.read(keyOf(30)), picture(QColor(0, 150, 0))); // the newest stays
    EXPECT_FALSE(files.read(keyOf(1)).isNull());                 // recently read stays
    EXPECT_TRUE(files.read(keyOf(2)).isNull());                  // the oldest unused went
}

TEST(CardPictureFiles, DamagedFilesAreIgnoredAndReplaced)
{
    struct Damage
    {
        const char* name;
        std::function<QByteArray(QByteArray)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](QByteArray b) { return b.left(b.size() / 2); }},
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"a pixel changed", [](QByteArray b) { b[b.size() - 100] = char(b[b.size() - 100] ^ 0x40); return b; }},
        {"header only", [](QByteArray b) { return b.left(72); }},
        {"another key's file", [](QByteArray) {
             // Written in a separate temporary folder, so these bytes form a whole file that
             // belongs to key 99.
             QTemporaryDir other;
             CardPictureFiles elsewhere(other.path());
             elsewhere.write(keyOf(99), picture(Qt::yellow));
             QFile f(other.filePath(keyOf(99).fileName()));
             f.open(QIODevice::ReadOnly);
             return f.readAll();
         }},
        {"no picture at all", [](QByteArray) { return QByteArray("BM garbage"); }},
        {"a longer tail", [](QByteArray b) { return b + QByteArray(10, 'x'); }},
    };
    // Each damage gets a fresh folder: a good file is written, overwritten with the damaged bytes,
    // then read through the same object.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        CardPictureFiles files(dir.path());
        ASSERT_TRUE(files.write(keyOf(4), picture(Qt::red)));
        const QString path = dir.filePath(keyOf(4).fileName());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = damage.apply(file.readAll());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        // Every kind of damage must give a null picture and remove the file.
        EXPECT_TRUE(files.read(keyOf(4)).isNull());
        EXPECT_FALSE(QFile::exists(path)); // gone: made anew next time
        ASSERT_TRUE(files.write(keyOf(4), picture(Qt::green)));
        EXPECT_EQ(files.read(keyOf(4)), picture(Qt::green));
    }
}

TEST(CardPictureFiles, AFolderThatCannotBeWrittenKeepsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the folder should be: no folder can be made there, whoever runs the test.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Three folders: one below a plain file, the plain file itself, and an empty path.
    for (const QString& folder : {blocker + QStringLiteral("/cards"), blocker, QString()}) {
        CardPictureFiles files(folder);
        EXPECT_FALSE(files.write(keyOf(1), picture(Qt::red)));
        EXPECT_TRUE(files.read(keyOf(1)).isNull());
        EXPECT_EQ(files.bytesHeld(), 0);
    }
    // The blocking file is still empty, so nothing was written into it.
    EXPECT_EQ(QFileInfo(blocker).size(), 0);
}
