// Loading a folder of 100 photographs of 4000 x 3000 pixels into the "Images" page.
//
// The folder is made in this process on every core: one photo-like picture, then 10 JPEG
// variants of it (colours turned, shifted), each written as 10 files that differ by a JPEG
// comment; it is kept in the bench cache. Measured in the
// same run:
// - the reference: ImageMagick making the same fitted 800 x 600 pictures with its fast JPEG
//   path, one file after another:
//     convert -define jpeg:size=1600x1200 FILE -resize 800x600 out.bmp
// - ours: PicturePanel::LoadImageDirectory on that folder (scan, load on all cores, cards).
// Each is run twice, alternating; the better time counts. Memory is the peak growth of the
// resident set during our load (VmHWM reset through /proc/self/clear_refs), per picture.
// - the floor: the same files decoded at the fitted size in this process on every core.
// The last output line is
//   images100 time_ratio=<ours/ImageMagick> mb_per_picture=<x> floor_ratio=<ours/floor>
// with targets time_ratio <= 0.5, mb_per_picture <= 1.5 and floor_ratio <= 1.1.
//
//   bench_images100 [folder]
// A given folder is filled when it holds no pictures yet and used as it is otherwise.

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "BenchCache.h"
#include "base/ProgramSettings.h"
#include "base/PrintingPrompt.h"
#include "pictures/PictureGeometry.h"
#include "catalog/ui/PicturePanel.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"

#include "MemoryProbe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace MemoryProbe;

namespace {

const QString imageMagick = QStringLiteral("/usr/bin/convert");
constexpr int pictureCount = 100;

bool run(const QStringList& arguments, const QString& workDir = QString())
{
    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(imageMagick, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "convert %s failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

QStringList photos(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("photo*.jpg")}, QDir::Files, QDir::Name);
}

// A photo-like 4000 x 3000 picture: a smooth field of colour (random colours at a coarse
// grid, enlarged smoothly twice) with grain on every pixel, as a camera's JPEG has.
QImage basePhoto()
{
    quint32 seed = 0x2545F491u;
    const auto random = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    QImage coarse(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < coarse.height(); ++y)
        for (int x = 0; x < coarse.width(); ++x)
            coarse.setPixel(x, y, 0xff000000u | (random() & 0xffffffu));
    QImage photo = coarse.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const quint32 noise = random();
            quint32 pixel = line[x];
            quint32 out = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int grain = int((noise >> shift) & 0x3f) - 32;
                const int value = std::clamp(int((pixel >> shift) & 0xff) + grain, 0, 255);
                out |= quint32(value) << shift;
            }
            line[x] = out;
        }
    }
    return photo;
}

// Variant `i` of the base: rolled by (37 i, 23 i) pixels and its colours turned by i steps
// (the channels mixed), as JPEG of quality 90; empty when it cannot be encoded.
QByteArray encodeVariant(const QImage& base, int i)
{
    const int w = base.width(), h = base.height();
    const int dx = (i * 37) % w, dy = (i * 23) % h;
    const int turn = i % 64; // 0 .. 63: how much of the next channel each channel takes
    QImage variant(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const quint32*>(base.constScanLine((y + h - dy) % h));
        auto* to = reinterpret_cast<quint32*>(variant.scanLine(y));
        const auto mix = [turn](quint32 p) {
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            const int nr = (r * (64 - turn) + g * turn) >> 6;
            const int ng = (g * (64 - turn) + b * turn) >> 6;
            const int nb = (b * (64 - turn) + r * turn) >> 6;
            return 0xff000000u | quint32(nr << 16) | quint32(ng << 8) | quint32(nb);
        };
        // Pixel x comes from x - dx, wrapped round: two runs without a division per pixel.
        for (int x = 0; x < dx; ++x)
            to[x] = mix(from[x + w - dx]);
        for (int x = dx; x < w; ++x)
            to[x] = mix(from[x - dx]);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(variant)) {
        std::fprintf(stderr, "cannot encode photograph %d: %s\n", i, qPrintable(writer.errorString()));
        return {};
    }
    return bytes;
}

// Encoding a photograph takes most of the making: ten variants are encoded, and photograph n
// is variant n % 10 with a comment naming it put after the JPEG's start marker, so every file
// differs and decodes with the same work as a photograph of its own.
constexpr int encodedVariants = 10;

bool writePhoto(const QByteArray& variant, int n, const QString& file)
{
    const QByteArray text = "photograph " + QByteArray::number(n);
    const int length = int(text.size()) + 2;
    const QByteArray comment = QByteArray("\xff\xfe", 2) + char(length >> 8) + char(length & 0xff) + text;
    QFile out(file);
    if (!variant.startsWith("\xff\xd8") || !out.open(QIODevice::WriteOnly)
        || out.write(variant.left(2) + comment + variant.mid(2)) != variant.size() + comment.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// The photographs, made in this process on every core.
bool makePhotos(const QString& folder)
{
    const QImage base = basePhoto();
    std::vector<QByteArray> variants(encodedVariants);
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (int i = next++; i < encodedVariants && !failed; i = next++)
            if ((variants[size_t(i)] = encodeVariant(base, i)).isEmpty())
                failed = true;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, QThread::idealThreadCount()); ++t)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    for (int n = 0; n < pictureCount && !failed; ++n)
        if (!writePhoto(variants[size_t(n % encodedVariants)], n,
                        QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(n, 3, 10, QLatin1Char('0')))))
            failed = true;
    if (!failed)
        std::printf("made %d photographs of %d encoded variants\n", pictureCount, encodedVariants);
    return !failed;
}

double imageMagickMs(const QString& folder, const QStringList& files)
{
    QTemporaryDir out;
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files)
        if (!run({QStringLiteral("-define"), QStringLiteral("jpeg:size=1600x1200"), QDir(folder).filePath(file),
                  QStringLiteral("-resize"), QStringLiteral("800x600"), out.filePath(QStringLiteral("out.bmp"))}))
            return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// The floor: every file decoded at the fitted 800 x 600 (the JPEG reader decodes at a
// fraction of the size and smooths the rest) into the stations' 16-bit pictures, in this
// process, on as many threads as the machine has cores; nothing else.
double floorMs(const QString& folder, const QStringList& files)
{
    std::atomic<int> next{0};
    std::atomic<qint64> pixels{0};
    QElapsedTimer timer;
    timer.start();
    const auto work = [&] {
        for (int i = next++; i < files.size(); i = next++) {
            QImageReader reader(QDir(folder).filePath(files.at(i)));
            reader.setAutoTransform(false);
            reader.setScaledSize(QSize(StandardPictureWidth, StandardPictureHeight));
            pixels += reader.read().convertToFormat(QImage::Format_RGB16).sizeInBytes();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, QThread::idealThreadCount()); ++t)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return pixels > 0 ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    if (!QFile::exists(imageMagick)) {
        std::fprintf(stderr, "ImageMagick (%s) is needed\n", qPrintable(imageMagick));
        return 2;
    }
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    if (argc > 1) {
        if (photos(folder).size() < pictureCount && !makePhotos(folder))
            return 1;
    } else {
        // The photographs are made once and kept in the bench cache; raise the number with
        // every change to makePhotos().
        QElapsedTimer timer;
        timer.start();
        bool made = false;
        if (!BenchCache::provide(QStringLiteral("images100-photos-3"), folder, makePhotos, &made))
            return 1;
        std::printf("%s the photographs in %.1f s\n", made ? "made and kept" : "copied the kept",
                    timer.elapsed() / 1000.0);
    }
    const QStringList files = photos(folder).mid(0, pictureCount);
    std::printf("folder %s: %d photographs of 4000 x 3000\n", qPrintable(folder), int(files.size()));

    PrintingPrompt prompt;
    prompt.setFolderAnswer(folder);
    ProgramSettings settings;
    TdmDBExt pool;
    TDBModule db(settings, QCoreApplication::applicationDirPath(), prompt);
    PicturePanel panel(db);
    panel.resize(420, 800);
    panel.openOn(PicturePanel::ImagesPage);
    panel.show();
    QApplication::processEvents();

    double bestReference = 1e300;
    double bestOurs = 1e300;
    double bestFloor = 1e300;
    qint64 worstGrowth = 0;
    for (int round = 0; round < 2; ++round) {
        // The loose outside reference (about a minute of converting) runs once; the floor
        // and ours run every round.
        const double reference = round == 0 ? imageMagickMs(folder, files) : bestReference;
        if (reference < 0)
            return 1;
        bestReference = std::min(bestReference, reference);
        const double least = floorMs(folder, files);
        if (least < 0)
            return 1;
        bestFloor = std::min(bestFloor, least);

        panel.ClearImageList();
        const qint64 before = startMeasure();
        QElapsedTimer timer;
        timer.start();
        panel.LoadImageDirectory();
        const double ours = double(timer.nsecsElapsed()) / 1e6;
        const qint64 growth = statusKb("VmHWM") * 1024 - before;
        bestOurs = std::min(bestOurs, ours);
        worstGrowth = std::max(worstGrowth, growth);
        std::printf("round %d: ImageMagick %.0f ms, floor %.0f ms, ours %.0f ms (%d cards), peak growth %.1f MB\n",
                    round + 1, reference, least, ours, int(db.imageCache().size()), double(growth) / 1048576.0);
        std::fflush(stdout);
    }
    if (db.imageCache().size() != pictureCount) {
        std::fprintf(stderr, "only %d pictures loaded\n", int(db.imageCache().size()));
        return 1;
    }
    // The pictures are those LoadPictureFile makes one at a time.
    for (const QString& file : {files.first(), files.last()}) {
        if (LoadPictureFile(QDir(folder).filePath(file), nullptr) != db.imageCache().value(QFileInfo(file).completeBaseName())) {
            std::fprintf(stderr, "%s differs from LoadPictureFile\n", qPrintable(file));
            return 1;
        }
    }
    const double ratio = bestOurs / bestReference;
    const double mbPerPicture = double(worstGrowth) / 1048576.0 / pictureCount;
    std::printf("ImageMagick %.0f ms, floor (decoded at 800 x 600 in this process on every core) %.0f ms, ours %.0f ms\n",
                bestReference, bestFloor, bestOurs);
    std::printf("images100 time_ratio=%.3f mb_per_picture=%.2f floor_ratio=%.3f\n", ratio, mbPerPicture,
                bestOurs / bestFloor);
    return 0;
}
