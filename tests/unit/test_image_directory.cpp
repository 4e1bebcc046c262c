#include "pictures/ImageDirectory.h"
#include "pictures/PictureGeometry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(QByteArray& bytes, int at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * (size - 1 - i))) & 0xFF);
}

// A small PNG whose header claims w x h pixels (with a correct chunk checksum).
QByteArray pngClaiming(quint32 w, quint32 h)
{
    QByteArray bytes = encoded(solid(16, 16, Qt::red), "PNG");
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), ... CRC after 13 data bytes.
    putBigEndian(bytes, 16, w, 4);
    putBigEndian(bytes, 20, h, 4);
    putBigEndian(bytes, 29, crc32(bytes.mid(12, 17)), 4);
    return bytes;
}

// A small JPEG whose frame header claims w x h pixels.
QByteArray jpegClaiming(quint16 w, quint16 h)
{
    QByteArray bytes = encoded(solid(16, 16, Qt::red), "JPEG");
    const int sof = int(bytes.indexOf(QByteArray("\xFF\xC0", 2)));
    EXPECT_GT(sof, 0);
    putBigEndian(bytes, sof + 5, h, 2);
    putBigEndian(bytes, sof + 7, w, 2);
    return bytes;
}

class ImageFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void picture(const QString& name, QColor colour, int w = 40, int h = 30)
    {
        const QString suffix = QFileInfo(name).suffix().toLower();
        const char* format = suffix == QLatin1String("jpg") ? "JPEG" : suffix == QLatin1String("png") ? "PNG" : "BMP";
        writeFile(path(name), encoded(solid(w, h, colour), format));
    }
    QTemporaryDir dir;
};

} // namespace

TEST(ImageDirectoryNames, PictureFilesByLowerCasedExtension)
{
    const struct {
        const char* name;
        bool picture;
        const char* key;
    } cases[] = {{"a.bmp", true, "a"},       {"B.JPG", true, "B"},         {"c.Png", true, "c"},
                 {"d.jpeg", false, "d"},     {"e.gif", false, "e"},        {"bmp", false, "bmp"},
                 {"f.bmp.txt", false, "f.bmp"}, {"g.txt.png", true, "g.txt"}, {"mit Leerzeichen ä.jpg", true, "mit Leerzeichen ä"}};
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ImageDirectory::isPictureFileName(name), c.picture) << c.name;
        EXPECT_EQ(ImageDirectory::pictureKey(name), QString::fromUtf8(c.key)) << c.name;
    }
}

TEST_F(ImageFolder, ScanTakesPictureFilesOnlyAndNoSubfolders)
{
    picture(QStringLiteral("b.png"), Qt::green);
    picture(QStringLiteral("a.bmp"), Qt::red);
    writeFile(path(QStringLiteral("notes.txt")), "text");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.jpg/inner")));
    picture(QStringLiteral("folder.jpg/inner.png"), Qt::blue);
    const ImageDirectory::ScanResult scan = ImageDirectory::scan(dir.path());
    EXPECT_TRUE(scan.ok);
    EXPECT_EQ(scan.files, (QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.png")}));
}

TEST_F(ImageFolder, AFolderThatCannotBeListedIsReported)
{
    EXPECT_FALSE(ImageDirectory::scan(path(QStringLiteral("missing"))).ok);
    EXPECT_FALSE(ImageDirectory::scan(QString()).ok);
    picture(QStringLiteral("a.png"), Qt::red);
    EXPECT_FALSE(ImageDirectory::scan(path(QStringLiteral("a.png"))).ok) << "a file is no folder";
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    EXPECT_FALSE(ImageDirectory::scan(locked).ok);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ImageFolder, ScanOfManyOtherFilesFindsNothing)
{
    for (int i = 0; i < 10000; ++i)
        writeFile(path(QStringLiteral("file%1.dat").arg(i)), QByteArray());
    picture(QStringLiteral("only.png"), Qt::red);
    const ImageDirectory::ScanResult scan = ImageDirectory::scan(dir.path());
    EXPECT_TRUE(scan.ok);
    EXPECT_EQ(scan.files, QStringList{QStringLiteral("only.png")});
}

TEST_F(ImageFolder, FirstFileOfABaseNameWinsAndUnreadableFilesAreLeftOut)
{
    picture(QStringLiteral("a.bmp"), Qt::red);
    picture(QStringLiteral("a.jpg"), Qt::green);
    picture(QStringLiteral("b.png"), Qt::blue);
    writeFile(path(QStringLiteral("b.bmp")), QByteArray()); // zero bytes, found before b.png
    writeFile(path(QStringLiteral("c.png")), "this is text, not a picture");
    QByteArray truncated = encoded(solid(400, 300, Qt::yellow), "JPEG");
    truncated.truncate(truncated.size() / 2);
    writeFile(path(QStringLiteral("d.jpg")), truncated);
    picture(QString::fromUtf8("Bild mit Leerzeichen äöü.png"), Qt::cyan);

    const ImageDirectory::ScanResult scan = ImageDirectory::scan(dir.path());
    ASSERT_TRUE(scan.ok);
    QList<int> reported;
    const ImageDirectory::LoadResult loaded =
        ImageDirectory::load(dir.path(), scan.files, [&](int done, int total) {
            EXPECT_EQ(total, scan.files.size());
            EXPECT_LE(done, total);
            reported << done;
        });
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), int(scan.files.size()));

    // a: the BMP (found first); b: the PNG, since b.bmp gives nothing; c: nothing.
    EXPECT_TRUE(loaded.pictures.contains(QStringLiteral("a")));
    EXPECT_EQ(loaded.pictures.value(QStringLiteral("a")).pixelColor(400, 300), QColor(Qt::red));
    EXPECT_EQ(loaded.pictures.value(QStringLiteral("b")).pixelColor(400, 300), QColor(Qt::blue));
    EXPECT_FALSE(loaded.pictures.contains(QStringLiteral("c")));
    EXPECT_TRUE(loaded.pictures.contains(QString::fromUtf8("Bild mit Leerzeichen äöü")));
    EXPECT_FALSE(loaded.files.contains(QStringLiteral("b.bmp")));
    EXPECT_FALSE(loaded.files.contains(QStringLiteral("c.png")));
    EXPECT_TRUE(loaded.files.contains(QStringLiteral("a.jpg"))) << "skipped, not failed";
    ASSERT_GE(loaded.errors.size(), 2);
    EXPECT_TRUE(loaded.errors.at(0).startsWith(path(QStringLiteral("b.bmp"))));
    EXPECT_TRUE(loaded.errors.at(1).startsWith(path(QStringLiteral("c.png"))));
    // The truncated JPEG either gives its readable part or is reported; either way no crash.
    EXPECT_TRUE(loaded.pictures.contains(QStringLiteral("d")) != (loaded.files.indexOf(QStringLiteral("d.jpg")) < 0));
}

TEST_F(ImageFolder, LoadedPicturesAreThoseOfLoadPictureFile)
{
    QImage photo(2400, 1500, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    writeFile(path(QStringLiteral("p1.jpg")), encoded(photo, "JPEG"));
    writeFile(path(QStringLiteral("p2.png")), encoded(photo.scaled(900, 1200), "PNG"));
    writeFile(path(QStringLiteral("p3.bmp")), encoded(photo.scaled(801, 601), "BMP"));
    const ImageDirectory::ScanResult scan = ImageDirectory::scan(dir.path());
    const ImageDirectory::LoadResult loaded = ImageDirectory::load(dir.path(), scan.files);
    ASSERT_EQ(loaded.pictures.size(), 3);
    for (const QString& name : scan.files) {
        QString error;
        const QImage single = LoadPictureFile(path(name), &error);
        ASSERT_FALSE(single.isNull()) << error.toStdString();
        EXPECT_EQ(loaded.pictures.value(ImageDirectory::pictureKey(name)), single) << name.toStdString();
        EXPECT_EQ(single.format(), QImage::Format_RGB16);
    }
}

namespace {

struct BadFile {
    const char* name;
    QByteArray bytes;
};

} // namespace

TEST_F(ImageFolder, BadFilesAreRefusedWithThePathFirst)
{
    const BadFile cases[] = {
        {"empty.png", QByteArray()},
        {"text.png", QByteArray("just some words\n")},
        {"huge.png", pngClaiming(60000, 60000)},
        {"huge.jpg", jpegClaiming(60000, 60000)},
    };
    for (const BadFile& c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        writeFile(file, c.bytes);
        QString error;
        EXPECT_TRUE(LoadPictureFile(file, &error).isNull()) << c.name;
        EXPECT_TRUE(error.startsWith(file)) << error.toStdString();
        EXPECT_GT(error.size(), file.size()) << c.name;
    }
}

TEST_F(ImageFolder, AVeryThinPictureGivesGreyWithAStripe)
{
    picture(QStringLiteral("thin.png"), Qt::red, 1, 5000);
    QString error;
    const QImage thin = LoadPictureFile(path(QStringLiteral("thin.png")), &error);
    ASSERT_FALSE(thin.isNull()) << error.toStdString();
    EXPECT_EQ(thin.size(), QSize(800, 600));
    const QColor left = thin.pixelColor(10, 300);
    EXPECT_LE(qAbs(left.red() - 128), 8);
    EXPECT_EQ(left.red(), left.blue());
    EXPECT_EQ(pictureTargetRect(1, 5000), QRect(400, 0, 0, 600));
}
