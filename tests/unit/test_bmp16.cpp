/*
 * Checks the Bmp16 encoder and decoder: the header fields and row layout of encoded bytes, round
 * trips through decode, and that Qt, ImageMagick and Python's PIL read the output as the same
 * picture. A parameterised suite has those tools write 16-, 24- and 32-bit files from a gradient
 * picture, and decode must read each one within a per-case channel tolerance. The last tests give
 * truncated, damaged, random and mutated bytes, where decode must return a null picture or at
 * least stay inside the buffer. Shared helpers compare pictures channel by channel, run external
 * programs and move bytes through a per-test temporary folder.
 */
#include "pictures/Bmp16.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Fixed tool paths: when a tool is not installed there, run() reports the failed start and the
// test using it fails.
const QString imageMagickConvert = QStringLiteral("/usr/bin/convert");
const QString imageMagickIdentify = QStringLiteral("/usr/bin/identify");
const QString python = QStringLiteral("/usr/bin/python3");

// Red grows from left to right, green from top to bottom and blue along the diagonal, so the
// top-left pixel is black and the bottom-right one is white. qMax(1, …) keeps a width or height of
// 1 from dividing by zero. For 800 × 600, pixel (799, 0) is (255, 0, 799 × 255 / 1398 = 145).
QImage gradientPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1),
                           (x + y) * 255 / qMax(1, width + height - 2));
        }
    }
    return image;
}

// Little-endian reads at a byte offset, in BMP byte order; the caller must make sure 4 or 2 bytes
// exist at that offset.
quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// Largest difference of any channel between two pictures of the same size; -1 when the
// sizes differ.
int maxChannelDifference(const QImage& a, const QImage& b, int* redBlue = nullptr)
{
    if (a.size() != b.size())
        return -1;
    // Both pictures are converted to RGB32 so that 16-bit, 24-bit and ARGB pictures compare
    // through the same pixel layout.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    int worstRedBlue = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int r = qAbs(qRed(p[col]) - qRed(q[col]));
            const int g = qAbs(qGreen(p[col]) - qGreen(q[col]));
            const int bl = qAbs(qBlue(p[col]) - qBlue(q[col]));
            worst = std::max({worst, r, g, bl});
            // Red and blue have 5 bits each in 5-6-5, so they are tracked apart from green and
            // callers can hold them to their own bound.
            worstRedBlue = std::max({worstRedBlue, r, bl});
        }
    }
    if (redBlue)
        *redBlue = worstRedBlue;
    return worst;
}

// Runs a program and answers its standard output; a failure to start or a non-zero exit
// fails the test with the program's error output.
QString run(const QString& program, const QStringList& arguments)
{
    // Waits at most 60 seconds. ADD_FAILURE does not stop the test, so a failed run returns an
    // empty string and the checks that follow fail on it. Output is trimmed before it is compared.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << process.errorString().toStdString() << "\n"
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives empty bytes, which the callers' size checks then reject.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test its own temporary folder, removed together with the fixture. SetUp stops the
// test if the folder could not be made.
class Bmp16Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

// 800 pixels × 2 bytes = 1600 bytes per row, already a multiple of 4, so no padding. The pixels
// start after 14 + 40 header bytes plus three 4-byte colour masks = 66, and the file is 66 + 1600
// × 600 = 960066 bytes.
TEST(Bmp16, HeaderOfAnEncodedPicture)
{
    const QByteArray bytes = Bmp16::encode(gradientPicture(800, 600));
    const int stride = 1600;
    ASSERT_EQ(bytes.size(), 66 + stride * 600);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(bytes, 2), quint32(bytes.size()));
    EXPECT_EQ(u32(bytes, 6), 0u);
    EXPECT_EQ(u32(bytes, 10), 66u);
    EXPECT_EQ(u32(bytes, 14), 40u);
    EXPECT_EQ(u32(bytes, 18), 800u);
    EXPECT_EQ(u32(bytes, 22), 600u); // positive: bottom-up
    EXPECT_EQ(u16(bytes, 26), 1);
    EXPECT_EQ(u16(bytes, 28), 16);
    EXPECT_EQ(u32(bytes, 30), 3u); // BI_BITFIELDS
    EXPECT_EQ(u32(bytes, 34), quint32(stride * 600));
    EXPECT_EQ(u32(bytes, 38), 2835u);
    EXPECT_EQ(u32(bytes, 42), 2835u);
    EXPECT_EQ(u32(bytes, 46), 0u);
    EXPECT_EQ(u32(bytes, 50), 0u);
    // The three masks give 5 bits to red, 6 to green and 5 to blue.
    EXPECT_EQ(u32(bytes, 54), 0xF800u);
    EXPECT_EQ(u32(bytes, 58), 0x07E0u);
    EXPECT_EQ(u32(bytes, 62), 0x001Fu);
}

// Each row is rounded up to a multiple of 4 bytes. Width 1 gives (2 + 3) / 4 × 4 = 4 with 2 zero
// bytes, width 2 needs none, and width 801 gives 1604 with 2.
TEST(Bmp16, RowsAreBottomUpAndPaddedToFourBytes)
{
    for (int width : {1, 2, 3, 5, 801}) {
        SCOPED_TRACE(width);
        QImage image(width, 3, QImage::Format_RGB32);
        image.fill(Qt::black);
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, 0, qRgb(255, 0, 0)); // top row red
            image.setPixel(x, 2, qRgb(0, 0, 255)); // bottom row blue
        }
        const QByteArray bytes = Bmp16::encode(image);
        const int stride = (width * 2 + 3) / 4 * 4;
        ASSERT_EQ(bytes.size(), 66 + 3 * stride);
        EXPECT_EQ(u32(bytes, 34), quint32(3 * stride));
        // The blue bottom row comes first in the data and the red top row last, each channel at
        // 255 filling its whole mask.
        EXPECT_EQ(u16(bytes, 66), 0x001F) << "first stored row is the bottom one";
        EXPECT_EQ(u16(bytes, 66 + stride), 0x0000);
        EXPECT_EQ(u16(bytes, 66 + 2 * stride + 2 * (width - 1)), 0xF800);
        // Every padding byte of every row must be zero.
        for (int row = 0; row < 3; ++row)
            for (int pad = width * 2; pad < stride; ++pad)
                EXPECT_EQ(bytes.at(66 + row * stride + pad), '\0');
    }
}

// A 5-bit channel drops the 3 low bits of an 8-bit value, so at most 7 is lost; 6-bit green drops
// 2 bits, so at most 3.
TEST(Bmp16, RoundTripKeepsTheSixteenBitPicture)
{
    const QImage original = gradientPicture(800, 600);
    const QImage decoded = Bmp16::decode(Bmp16::encode(original));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.format(), QImage::Format_RGB16);
    int redBlue = 0;
    EXPECT_LE(maxChannelDifference(original, decoded, &redBlue), 7);
    EXPECT_LE(redBlue, 7);
    // Green has 6 bits.
    const QImage a = original.convertToFormat(QImage::Format_RGB32);
    const QImage b = decoded.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 7)
            ASSERT_LE(qAbs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y))), 3) << x << "," << y;
    // A 16-bit picture comes back unchanged, and white stays white.
    EXPECT_EQ(decoded, original.convertToFormat(QImage::Format_RGB16));
    QImage white(4, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(Bmp16::decode(Bmp16::encode(white)).pixel(1, 1), qRgb(255, 255, 255));
}

// The 16-bit format has no alpha, so fully transparent pixels must come out white, while the one
// opaque black pixel stays black.
TEST(Bmp16, TransparentPartsBecomeWhite)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    const QImage decoded = Bmp16::decode(Bmp16::encode(image));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(decoded.pixel(3, 1), qRgb(255, 255, 255));
}

TEST(Bmp16, NullPictureGivesNoBytes)
{
    EXPECT_TRUE(Bmp16::encode(QImage()).isEmpty());
}

// Qt's own BMP reader must accept the bit-field header and give the same picture within the 5-bit
// bound.
TEST_F(Bmp16Test, QtReadsTheFile)
{
    const QImage original = gradientPicture(800, 600);
    const QImage read = QImage::fromData(Bmp16::encode(original), "BMP");
    ASSERT_FALSE(read.isNull());
    ASSERT_EQ(read.size(), QSize(800, 600));
    int redBlue = 0;
    EXPECT_LE(maxChannelDifference(original, read, &redBlue), 7);
    EXPECT_LE(redBlue, 7);
}

TEST_F(Bmp16Test, ImageMagickReadsTheFileAsTheSamePicture)
{
    const QImage original = gradientPicture(800, 600);
    ASSERT_TRUE(writeFile(path("x.bmp"), Bmp16::encode(original)));
    // ImageMagick calls a BMP file with the 40-byte header BMP3.
    const QString info = run(imageMagickIdentify, {QStringLiteral("-format"), QStringLiteral("%m %w %h %[channels]"),
                                                    path("x.bmp")});
    EXPECT_EQ(info.toStdString(), "BMP3 800 600 srgb");

    // A few pixels as ImageMagick sees them, in 8-bit values.
    const QString pixels = run(imageMagickConvert,
                               {path("x.bmp"), QStringLiteral("-crop"), QStringLiteral("1x1+799+599"),
                                QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("txt:-")});
    // The bottom-right gradient pixel is white and the top-left black, so these two crops show
    // that rows are not flipped and that full values reach 255.
    EXPECT_TRUE(pixels.contains(QStringLiteral("#FFFFFF"))) << pixels.toStdString();
    const QString corner = run(imageMagickConvert,
                               {path("x.bmp"), QStringLiteral("-crop"), QStringLiteral("1x1+0+0"),
                                QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("txt:-")});
    EXPECT_TRUE(corner.contains(QStringLiteral("#000000"))) << corner.toStdString();

    // The whole picture.
    run(imageMagickConvert, {path("x.bmp"), QStringLiteral("-depth"), QStringLiteral("8"),
                             QStringLiteral("PNG24:") + path("im.png")});
    const QImage seen(path("im.png"));
    ASSERT_FALSE(seen.isNull());
    EXPECT_LE(maxChannelDifference(original, seen), 8);
}

TEST_F(Bmp16Test, PythonImagingReadsTheFileAsTheSamePicture)
{
    const QImage original = gradientPicture(800, 600);
    ASSERT_TRUE(writeFile(path("x.bmp"), Bmp16::encode(original)));
    const QString script = QStringLiteral(
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "print(im.format, im.size[0], im.size[1], im.info.get('compression'))\n"
        "im.convert('RGB').save(sys.argv[2])\n");
    // The script prints format, size and the compression field and saves an RGB PNG for
    // comparison; compression 3 matches the value at offset 30.
    const QString info = run(python, {QStringLiteral("-c"), script, path("x.bmp"), path("pil.png")});
    EXPECT_EQ(info.toStdString(), "BMP 800 600 3");
    const QImage seen(path("pil.png"));
    ASSERT_FALSE(seen.isNull());
    EXPECT_LE(maxChannelDifference(original, seen), 8);
}

namespace {

// One writer case: which tool runs with which arguments, the bit depth and compression that the
// written file must carry at offsets 28 and 30, the QImage format decode must give, and the
// largest channel difference allowed.
struct ForeignFile {
    const char* name;
    const char* tool;       // "convert" or "python"
    QStringList arguments;  // {source} and {target} are replaced
    int bitsPerPixel;
    quint32 compression;
    QImage::Format expectedFormat; // Format_Invalid: any
    int tolerance;
};

// The case as the test list names it.
inline void PrintTo(const ForeignFile& c, std::ostream* os)
{
    *os << c.name;
}

// Writes a 16-bit BI_RGB (5-5-5) file, which neither tool writes; top-down when asked.
const char* const write555 =
    "import sys, struct\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1]).convert('RGB'); w, h = im.size; px = im.load()\n"
    "top_down = sys.argv[3] == 'top-down'\n"
    "stride = (w * 2 + 3) // 4 * 4; rows = []\n"
    "for y in (range(h) if top_down else range(h - 1, -1, -1)):\n"
    "    r = b''.join(struct.pack('<H', ((px[x, y][0] >> 3) << 10) | ((px[x, y][1] >> 3) << 5) | (px[x, y][2] >> 3)) for x in range(w))\n"
    "    rows.append(r + b'\\0' * (stride - len(r)))\n"
    "data = b''.join(rows)\n"
    "info = struct.pack('<IiiHHIIiiII', 40, w, -h if top_down else h, 1, 16, 0, len(data), 2835, 2835, 0, 0)\n"
    "open(sys.argv[2], 'wb').write(b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54) + info + data)\n";

// Converts to the mode given as the third argument (RGB or RGBA) and saves as BMP, giving a 24- or
// 32-bit file.
const char* const pilSave =
    "import sys\n"
    "from PIL import Image\n"
    "Image.open(sys.argv[1]).convert(sys.argv[3]).save(sys.argv[2], 'BMP')\n";

// Parameterised fixture that reuses Bmp16Test's temporary folder.
class ForeignBmp : public Bmp16Test, public ::testing::WithParamInterface<ForeignFile> {};

} // namespace

TEST_P(ForeignBmp, DecodesTheFileOfAnotherWriter)
{
    const ForeignFile& c = GetParam();
    // Odd width: every depth needs row padding.
    const QImage original = gradientPicture(67, 45);
    ASSERT_TRUE(original.save(path("source.png")));
    QStringList arguments;
    // The placeholders are replaced in a copy of each argument, so the parameter itself stays
    // unchanged.
    for (const QString& a : c.arguments)
        arguments << QString(a).replace(QStringLiteral("{source}"), path("source.png"))
                              .replace(QStringLiteral("{target}"), path("target.bmp"));
    run(QString::fromLatin1(c.tool) == QLatin1String("convert") ? imageMagickConvert : python, arguments);
    const QByteArray bytes = readFile(path("target.bmp"));
    ASSERT_GT(bytes.size(), 54);
    // Checked before decoding, so a tool that writes another depth or compression fails here, not
    // somewhere in decode.
    ASSERT_EQ(u16(bytes, 28), c.bitsPerPixel) << "the writer made another kind of file";
    ASSERT_EQ(u32(bytes, 30), c.compression) << "the writer made another kind of file";

    const QImage decoded = Bmp16::decode(bytes);
    ASSERT_FALSE(decoded.isNull());
    // A case with Format_Invalid skips the format check.
    if (c.expectedFormat != QImage::Format_Invalid) {
        EXPECT_EQ(decoded.format(), c.expectedFormat);
    }
    EXPECT_LE(maxChannelDifference(original, decoded), c.tolerance);
    // For 16-bit files the tool runs again with the same arguments on an all-white source, which
    // overwrites source.png and then target.bmp.
    if (c.bitsPerPixel == 16) {
        // Full-range values: white is white, not 248.
        QImage white(8, 8, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(white.save(path("source.png")));
        run(QString::fromLatin1(c.tool) == QLatin1String("convert") ? imageMagickConvert : python, arguments);
        EXPECT_EQ(Bmp16::decode(readFile(path("target.bmp"))).pixel(3, 3), qRgb(255, 255, 255));
    }
}

// The 5-5-5 and 5-6-5 writers are held to 7 or 8. The 24- and 32-bit files must decode exactly,
// with tolerance 0. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Writers, ForeignBmp,
    ::testing::Values(
        ForeignFile{"ImageMagick555", "convert",
                    {"{source}", "-define", "bmp:subtype=RGB555", "BMP:{target}"},
                    16, 3, QImage::Format_RGB555, 8},
        ForeignFile{"ImageMagick565", "convert",
                    {"{source}", "-define", "bmp:subtype=RGB565", "BMP:{target}"},
                    16, 3, QImage::Format_RGB16, 8},
        ForeignFile{"Python555BottomUp", "python", {"-c", write555, "{source}", "{target}", "bottom-up"},
                    16, 0, QImage::Format_RGB555, 7},
        ForeignFile{"Python555TopDown", "python", {"-c", write555, "{source}", "{target}", "top-down"},
                    16, 0, QImage::Format_RGB555, 7},
        ForeignFile{"ImageMagick24", "convert", {"{source}", "-type", "TrueColor", "BMP3:{target}"},
                    24, 0, QImage::Format_Invalid, 0},
        ForeignFile{"Pil24", "python", {"-c", pilSave, "{source}", "{target}", "RGB"},
                    24, 0, QImage::Format_Invalid, 0},
        ForeignFile{"Pil32", "python", {"-c", pilSave, "{source}", "{target}", "RGBA"},
                    32, 0, QImage::Format_Invalid, 0},
        ForeignFile{"ImageMagick32", "convert", {"{source}", "-alpha", "set", "BMP:{target}"},
                    32, 3, QImage::Format_Invalid, 0}),
    [](const ::testing::TestParamInfo<ForeignFile>& info) { return std::string(info.param.name); });

namespace {

// A small 24-bit file written by Qt and our 16-bit file: the two decoding roads.
QList<QByteArray> validFiles()
{
    // The buffer is closed at the end of its block, before qt24 is returned.
    QByteArray qt24;
    {
        QBuffer buffer(&qt24);
        buffer.open(QIODevice::WriteOnly);
        gradientPicture(33, 21).save(&buffer, "BMP");
    }
    return {qt24, Bmp16::encode(gradientPicture(33, 21))};
}

} // namespace

// Both samples are 33 pixels wide: 24-bit rows are 99 bytes plus 1 padding byte, and 16-bit rows
// are 66 bytes plus 2.
TEST(Bmp16, TruncatedFilesGiveNoPicture)
{
    for (const QByteArray& file : validFiles()) {
        const QImage full = Bmp16::decode(file);
        ASSERT_FALSE(full.isNull());
        const int bitsPerPixel = u16(file, 28);
        SCOPED_TRACE(bitsPerPixel);
        const int rowBytes = full.width() * bitsPerPixel / 8;
        const int padding = (rowBytes + 3) / 4 * 4 - rowBytes;
        ASSERT_GT(padding, 0) << "the sample needs padded rows";
        // Our 16-bit decoding takes a file whose last row lacks only its padding; Qt's
        // reader (24 bits) leaves such a row unfinished, so those files are refused.
        const int lastRowPadding = bitsPerPixel == 16 ? padding : 0;
        // For the 16-bit file this tries lengths 0 to 80, every multiple of 37 and the last three
        // lengths; size − 3 must fail, while size − 2 and size − 1 lack only padding and must
        // decode whole.
        for (qsizetype length = 0; length < file.size(); ++length) {
            // Every length up to the pixel data, then a sample of the rest.
            if (length > 80 && length % 37 != 0 && length < file.size() - padding - 1)
                continue;
            const QImage image = Bmp16::decode(file.left(length));
            if (length < file.size() - lastRowPadding)
                ASSERT_TRUE(image.isNull()) << "length " << length;
            else // only the padding of the last row is missing: every pixel is there
                ASSERT_EQ(image, full) << "length " << length;
        }
    }
}

TEST(Bmp16, DamagedHeadersGiveNoPicture)
{
    // 10 pixels wide gives 20-byte rows, so no padding is involved.
    const QByteArray good = Bmp16::encode(gradientPicture(10, 10));
    // Each case copies the good file and overwrites one little-endian field in the copy.
    auto with32 = [&](int at, quint32 value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + at);
        return b;
    };
    auto with16 = [&](int at, quint16 value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + at);
        return b;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not BM", QByteArray(good).replace(0, 2, "XY")},
        {"zero width", with32(18, 0)},
        {"negative width", with32(18, quint32(-5))},
        {"zero height", with32(22, 0)},
        {"huge height", with32(22, 0x7FFFFFFF)},
        {"most negative height", with32(22, 0x80000000u)},
        {"huge width", with32(18, 100000)},
        {"pixels beyond the end", with32(10, quint32(good.size() - 10))},
        {"offset far beyond the end", with32(10, 0xFFFFFFF0u)},
        {"header larger than the file", with32(14, 0xFFFFFF00u)},
        {"header too small", with32(14, 20)},
        {"16 bits with RLE", with32(30, 1)},
        {"16 bits with JPEG", with32(30, 4)},
        {"core header with 16 bits", with32(14, 12)},
        {"zero depth", with16(28, 0)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Bmp16::decode(c.bytes).isNull()) << c.what;
    // The unchanged file must still decode, so each failure above comes from its changed field
    // alone.
    EXPECT_FALSE(Bmp16::decode(good).isNull());
}

TEST(Bmp16, RandomBytesGiveNoPicture)
{
    // A fixed seed makes every run feed the same bytes. Every other round starts with BM, so the
    // decoder gets past the signature.
    QRandomGenerator random(4711);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(random.bounded(0, 3000), '\0');
        for (char& c : bytes)
            c = char(random.bounded(256));
        if (round % 2 == 0 && bytes.size() >= 2)
            bytes.replace(0, 2, "BM");
        EXPECT_TRUE(Bmp16::decode(bytes).isNull()) << "round " << round;
    }
}

TEST(Bmp16, MutatedHeadersNeverCrash)
{
    // Whatever a damaged header says, decoding must stay inside the bytes (ASan watches).
    QRandomGenerator random(815);
    // Only the first 70 bytes are changed, which covers both headers and the 16-bit masks. A
    // picture that still decodes must not exceed 64 Mi pixels.
    for (const QByteArray& file : validFiles()) {
        for (int round = 0; round < 1500; ++round) {
            QByteArray bytes = file;
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes; ++i)
                bytes[random.bounded(70)] = char(random.bounded(256));
            const QImage image = Bmp16::decode(bytes);
            if (!image.isNull()) {
                EXPECT_LE(qint64(image.width()) * image.height(), qint64(64) * 1024 * 1024);
            }
        }
    }
}
