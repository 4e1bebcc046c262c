// Loading a folder of 100 photographs of 4000 x 3000 pixels into the "Images" page.
//
// The folder is made with ImageMagick (Debian's /usr/bin/convert): one photo-like picture,
// then 100 JPEG variants of it (hue turned, shifted). Measured in the same run:
// - the reference: ImageMagick making the same fitted 800 x 600 pictures with its fast JPEG
//   path, one file after another:
//     convert -define jpeg:size=1600x1200 FILE -resize 800x600 out.bmp
// - ours: PicturePanel::LoadImageDirectory on that folder (scan, load on all cores, cards).
// Each is run twice, alternating; the better time counts. Memory is the peak growth of the
// resident set during our load (VmHWM reset through /proc/self/clear_refs), per picture.
// The last output line is
//   images100 time_ratio=<ours/ImageMagick> mb_per_picture=<x>
// with targets time_ratio <= 0.5 and mb_per_picture <= 1.5.
//
//   bench_images100 [folder]
// A given folder is filled when it holds no pictures yet and used as it is otherwise.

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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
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

// One photo-like 4000 x 3000 picture (a plasma field enlarged, with grain), then variants.
bool makePhotos(const QString& folder)
{
    const QString base = QDir(folder).filePath(QStringLiteral("base.ppm"));
    if (!run({QStringLiteral("-size"), QStringLiteral("800x600"), QStringLiteral("plasma:fractal"),
              QStringLiteral("-resize"), QStringLiteral("4000x3000!"), QStringLiteral("-attenuate"),
              QStringLiteral("0.4"), QStringLiteral("+noise"), QStringLiteral("Gaussian"), base}))
        return false;
    for (int i = 0; i < pictureCount; ++i) {
        const QString out = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!run({base, QStringLiteral("-roll"), QStringLiteral("+%1+%2").arg(i * 37).arg(i * 23),
                  QStringLiteral("-modulate"), QStringLiteral("100,100,%1").arg(50 + i), QStringLiteral("-quality"),
                  QStringLiteral("90"), out}))
            return false;
        if (i % 10 == 9)
            std::printf("made %d of %d photographs\n", i + 1, pictureCount);
        std::fflush(stdout);
    }
    QFile::remove(base);
    return true;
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
        if (!BenchCache::provide(QStringLiteral("images100-photos-1"), folder, makePhotos, &made))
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
        const double reference = imageMagickMs(folder, files);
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
