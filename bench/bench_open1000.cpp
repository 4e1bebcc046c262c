// Opening a station database of 1,000 jobs with stored 800 x 600 thumbnails.
//
// Generates the database (StationGenerator) in a temporary folder, then measures in one run:
// - the reference: reading all job thumbnails through the client layer and decoding each
//   (Bmp16::decode), keeping the pictures, which is what an open that loads every picture
//   would cost;
// - the open: TDBModule::OpenDatabase, five times (the first one upgrades the schema),
//   median time and largest peak memory growth.
// Memory is the resident set: the peak (VmHWM) is reset before each step by writing "5" to
// /proc/self/clear_refs, and freed heap is given back (malloc_trim) between steps.
// The last output line is
//   open1000 time_ratio=<open/reference> memory_ratio=<growth/thumbnail bytes>
// with targets time_ratio <= 0.25 and memory_ratio <= 0.1.
//
//   bench_open1000 [basic.fdb [station.fdb]]
// basic.fdb defaults to the one beside the program's build. A given station.fdb is made when
// missing and kept, and used as it is when present (the generation takes about a minute).

#include "BenchArguments.h"
#include "MemoryProbe.h"
#include "StationGenerator.h"

#include "base/ProgramSettings.h"
#include "base/PrintingPrompt.h"
#include "pictures/Bmp16.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace MemoryProbe;

namespace {

struct Step {
    double ms = 0;
    qint64 growth = 0;
};

Step readAllThumbnails(const QString& path, int* pictures)
{
    Step step;
    const qint64 before = startMeasure();
    QElapsedTimer timer;
    timer.start();
    std::vector<QImage> decoded;
    {
        FbConnection connection;
        connection.setDatabaseName(path);
        connection.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        connection.open();
        FbTransaction& tr = connection.defaultTransaction();
        tr.start();
        FbStatement st(tr, QStringLiteral("select PART, THUMBNAIL from PART where NODE = 1"));
        st.execute();
        while (st.fetch())
            decoded.push_back(Bmp16::decode(st.blob(1)));
        st.close();
        tr.commit();
        step.ms = double(timer.nsecsElapsed()) / 1e6;
        step.growth = peakBytes() - before;
        connection.close();
    }
    *pictures = int(std::count_if(decoded.begin(), decoded.end(), [](const QImage& i) { return i.size() == QSize(800, 600); }));
    return step;
}

qint64 jobThumbnailBytes(const QString& path)
{
    FbConnection connection;
    connection.setDatabaseName(path);
    connection.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    connection.open();
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement st(tr, QStringLiteral("select sum(octet_length(THUMBNAIL)) from PART where NODE = 1"));
    st.execute();
    const qint64 bytes = st.fetch() ? st.int64(0) : 0;
    st.close();
    tr.commit();
    connection.close();
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QGuiApplication app(argc, argv);

    StationArguments arguments(argc, argv, QStringLiteral("station1000.fdb"));
    const QString& path = arguments.path;
    if (!arguments.scratch.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    try {
        StationGenerator::Result made;
        if (!arguments.prepare(QStringLiteral("station1000"), [](const QString& from, const QString& to) {
                StationGenerator::generate(from, to);
            }))
            return 1;
        made.jobThumbnailBytes = jobThumbnailBytes(path);
        std::printf("%.1f MB of job thumbnails\n", made.jobThumbnailBytes / 1048576.0);

        int pictures = 0;
        readAllThumbnails(path, &pictures); // warms the file cache like the opens below
        const Step reference = readAllThumbnails(path, &pictures);
        std::printf("reference: read and decode %d thumbnails: %.0f ms, peak growth %.1f MB\n", pictures, reference.ms,
                    reference.growth / 1048576.0);

        PrintingPrompt prompt;
        ProgramSettings settings;
        TdmDBExt pool;
        TDBModule db(settings, QCoreApplication::applicationDirPath(), prompt);
        pool.bind(db);
        std::vector<double> times;
        qint64 growth = 0;
        for (int round = 1; round <= 5; ++round) {
            db.closeConnection();
            const qint64 before = startMeasure();
            QElapsedTimer open;
            open.start();
            db.setDatabaseName(path);
            db.OpenDatabase();
            const double ms = double(open.nsecsElapsed()) / 1e6;
            const qint64 grown = peakBytes() - before;
            if (!db.isConnected()) {
                std::fprintf(stderr, "the open failed\n");
                return 1;
            }
            std::printf("open %d: %.0f ms, peak growth %.1f MB\n", round, ms, grown / 1048576.0);
            times.push_back(ms);
            growth = std::max(growth, grown);
        }
        db.closeConnection();
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("open: median %.0f ms, largest peak growth %.1f MB, messages %d\n", median, growth / 1048576.0,
                    prompt.shownCount());
        std::printf("open1000 time_ratio=%.3f memory_ratio=%.4f\n", median / reference.ms,
                    double(growth) / double(made.jobThumbnailBytes));
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
