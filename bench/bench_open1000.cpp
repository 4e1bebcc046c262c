// Opening a station database of 1,000 jobs with stored 800 x 600 thumbnails.
//
// Generates the database (StationGenerator) in a temporary folder, then measures in one run:
// - the reference: reading all job thumbnails through the client layer and decoding each
//   (Bmp16::decode), keeping the pictures, which is what an open that loads every picture
//   would cost;
// - the open: TDBModule::OpenDatabase and the first screen painted (the Jobs tab's top
//   level: cards with their pictures, kept on disk in a folder of the run), six times (the
//   first one upgrades the schema and fills the folder), median time of the last five and
//   largest peak memory growth;
// - the floor, after each open: what the open must read, straight through the engine's
//   interface (RawFloor): the attachment, one transaction, the system tables the schema
//   check looks at (fields of the tables, procedures), every data set the open leaves open
//   with its parameters (tools, tool types, families, models of the first family, links,
//   the tightening overview, the top level, the recycle bin), the database's creation
//   time (asked of the attachment), the keys of the first screen's card pictures and their
//   files read whole; each statement prepared once.
// Memory is the resident set: the peak (VmHWM) is reset before each step by writing "5" to
// /proc/self/clear_refs, and freed heap is given back (malloc_trim) between steps.
// The last output line is
//   open1000 time_ratio=<open/reference> memory_ratio=<growth/thumbnail bytes> floor_ratio=<open/floor>
//            floor_cpu_ratio=<open/floor in processor time>
// with targets time_ratio <= 0.25, memory_ratio <= 0.1 and floor_ratio <= 2 (the median of
// each round's open over the floor measured right after it). Both sides wait for the engine to
// attach; the processor time of this thread tells the work itself on a loaded machine.
//
//   bench_open1000 [basic.fdb [station.fdb]]
// basic.fdb defaults to the one beside the program's build. A given station.fdb is made when
// missing and kept, and used as it is when present (the generation takes about a minute).

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "CpuStopwatch.h"
#include "LevelFloor.h"
#include "MemoryProbe.h"
#include "RawFloor.h"
#include "StationGenerator.h"

#include "base/ProgramSettings.h"
#include "catalog/CardPictureKeys.h"
#include "catalog/ui/CardDelegate.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/TNameDialogForm.h"
#include "jobeditor/ui/TEditForm.h"
#include "pictures/CardPictureFiles.h"
#include "pictures/ThumbnailCache.h"
#include "firebird/RowSet.h"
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
#include <QApplication>
#include <QRegularExpression>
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

// A data set's statement as the engine gets it: its named parameters as "?" and their values.
struct Read
{
    QString sql;
    std::vector<int> parameters;
};

Read readOf(const RowSet& set)
{
    Read read;
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    QString sql = set.sql();
    for (auto match = name.match(sql); match.hasMatch(); match = name.match(sql)) {
        read.parameters.push_back(set.param(match.captured(1)).toInt());
        sql.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("?"));
    }
    read.sql = sql;
    return read;
}

CpuStopwatch::Times floorRound(const QString& path, const std::vector<Read>& reads, const QList<int>& firstScreen,
                               const QStringList& files)
{
    const CpuStopwatch timer;
    qint64 bytes = 0;
    {
        RawFloor floor(path);
        for (const Read& read : reads)
            floor.run(floor.prepare(read.sql), read.parameters);
        std::vector<int> parts(firstScreen.begin(), firstScreen.end());
        parts.resize(CardPictureKeys::kBatch, -1);
        floor.askCreationStamp();
        floor.run(floor.prepare(CardPictureKeys::sql()), parts);
        for (const QString& name : files) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
    }
    if (bytes == 0 && !files.isEmpty())
        std::fprintf(stderr, "the floor read no card files\n");
    return timer.times();
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with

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
        TNameDialogForm names;
        TEditForm editor(db, prompt, settings);
        JobsPage page(db, prompt, names, editor);
        const QString cardFolder = arguments.scratch.filePath(QStringLiteral("card-pictures"));
        page.setCardPictureFolder(cardFolder, CardPictureFiles::DefaultByteLimit);
        page.resize(1200, 800);
        page.show();
        CardView& view = *page.cardView();

        std::vector<Read> reads;
        QList<int> firstScreen;
        QStringList firstScreenFiles;
        std::vector<double> times, floors, paired, pairedCpu;
        qint64 growth = 0;
        for (int round = 1; round <= 6; ++round) {
            page.databaseClosing();
            db.closeConnection();
            db.thumbnailCache().clear();
            const qint64 before = startMeasure();
            const CpuStopwatch open;
            db.setDatabaseName(path);
            db.OpenDatabase();
            if (!db.isConnected()) {
                std::fprintf(stderr, "the open failed\n");
                return 1;
            }
            page.databaseOpened();
            view.doItemsLayout();
            const QPixmap screen = view.viewport()->grab();
            const CpuStopwatch::Times spent = open.times();
            const double ms = spent.wall;
            const qint64 grown = peakBytes() - before;
            if (screen.isNull())
                std::fprintf(stderr, "nothing painted\n");
            if (round == 1) {
                // What the open read, for the floor: the schema check's system tables and
                // every data set it left open.
                reads.push_back({QStringLiteral("select RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$FIELD_SOURCE from "
                                                "RDB$RELATION_FIELDS"), {}});
                reads.push_back({QStringLiteral("select RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE from RDB$PROCEDURES"), {}});
                for (RowSet* set : {&db.qryTool(), &db.qryToolType(), &db.qryFamily(), &db.qryTotalTyp(),
                                    &db.qrySEQPart(), &db.qryTighten(), &db.qryPartGarbage()})
                    if (set->isOpen())
                        reads.push_back(readOf(*set));
                // The top level's entries (the first screen's keys follow as a statement of their own).
                reads.push_back({levelEntriesSql(), {0}});
                const QRect area = view.viewport()->rect();
                const QSize size = view.cardDelegate()->pictureSize();
                CardModel& model = *view.cardModel();
                for (int row = 0; row < model.rowCount(); ++row) {
                    const QModelIndex index = model.index(row, model.nameColumn());
                    if (!view.visualRect(index).intersects(area))
                        continue;
                    const int part = index.data(CardModel::PartRole).toInt();
                    firstScreen << part;
                    if (const auto key = page.cardPictureKeys().key(part, size))
                        firstScreenFiles << cardFolder + QLatin1Char('/') + key->fileName();
                }
            }
            std::printf("open %d: %.0f ms, peak growth %.1f MB\n", round, ms, grown / 1048576.0);
            growth = std::max(growth, grown);
            if (round == 1)
                continue; // the schema upgrade, the card files written
            times.push_back(ms);
            const CpuStopwatch::Times floor = floorRound(path, reads, firstScreen, firstScreenFiles);
            floors.push_back(floor.wall);
            paired.push_back(ms / floor.wall);
            pairedCpu.push_back(spent.cpu / floor.cpu);
            std::printf("  processor time: open %.1f ms, floor %.1f ms\n", spent.cpu, floor.cpu);
        }
        page.databaseClosing();
        db.closeConnection();
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::sort(floors.begin(), floors.end());
        std::sort(paired.begin(), paired.end());
        std::sort(pairedCpu.begin(), pairedCpu.end());
        std::printf("open and first screen (%d cards): median %.0f ms, largest peak growth %.1f MB, messages %d\n",
                    int(firstScreen.size()), median, growth / 1048576.0, prompt.shownCount());
        std::printf("floor (%d statements of the open, first-screen keys and card files, raw): median %.1f ms\n",
                    int(reads.size()) + 1, floors[floors.size() / 2]);
        std::printf("open1000 time_ratio=%.3f memory_ratio=%.4f floor_ratio=%.3f floor_cpu_ratio=%.3f\n",
                    median / reference.ms, double(growth) / double(made.jobThumbnailBytes), paired[paired.size() / 2],
                    pairedCpu[pairedCpu.size() / 2]);
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
