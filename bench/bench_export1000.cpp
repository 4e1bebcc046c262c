// Exporting and copying a station database of 1,000 jobs with stored 800 x 600 thumbnails.
//
// Generates the database (StationGenerator) in a temporary folder and keeps it attached with a
// change pending, as the editor does while the planner works. Then, in one run, five times
// each, alternating (each round writes about 5 GB; the station is kept between runs, so five
// rounds fit in the three minutes; on this machine a write now and then takes two or three
// times as long as the same write a moment later, whatever writes it, and of three rounds one
// such step could decide a median):
// - the reference of the export: the engine's own backup tool, gbak -b, of the database;
// - the export: the import program, [import=<database>] (backup, description, checksums);
// - the reference of "save as": a plain file copy of the database (cp);
// - "save as": the consistent copy the editor makes (DatabaseCopy).
// Each round also makes the floor once more with the content digest read meanwhile (every row
// and picture again, what every package carries besides the backup). After the rounds, the
// content digest alone, three times on one thread, the best printed.
// Each step starts after the writes of the step before have reached the disk. Medians are
// compared. The export and "save as" force their files to disk before they end; the references
// leave theirs to be written later. The last output line is
//   export1000 time_ratio=<export/gbak> saveas_ratio=<save as/cp> floor_ratio=<export/floor>
//              best_floor_ratio=<best export/best floor>
//              floor_cpu_ratio=<processor time of the export/of the floor>
//              digest_floor_ratio=<export/floor with the content digest read meanwhile>
// with targets of at most 1.5 for the first two.
//
//   bench_export1000 [basic.fdb [station.fdb]]
// basic.fdb defaults to the one beside the program's build. A given station.fdb is made when
// missing and kept, and used as it is when present.

#include "BenchArguments.h"
#include "BenchTiming.h"
#include "CpuStopwatch.h"
#include "StationGenerator.h"

#include "exporter/BackupPipe.h"
#include "exporter/ContentDigest.h"
#include "exporter/ImportCommandLine.h"
#include "firebird/FbBackup.h"
#include "firebird/DatabaseCopy.h"
#include "firebird/EngineRoot.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace BenchTiming;

namespace {

const QString user = QStringLiteral("SYSDBA");
const QString password = QStringLiteral("masterkey");

// Every step starts with the writes of the one before on the disk, so that none pays for another.
void settle()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

// Processor time (user and system, all threads) of this process, or of its ended children.
double processorMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The content digest of the database in a read-only snapshot of its own; false (and said) on
// a failure.
bool digest(FbConnection& connection)
{
    FbTransaction& snapshot = connection.defaultTransaction();
    try {
        snapshot.startReadOnly();
        ContentDigest::of(snapshot);
        snapshot.rollback();
        return true;
    } catch (const FbError& error) {
        std::fprintf(stderr, "content digest: %s\n", qPrintable(error.text()));
        if (snapshot.isActive())
            snapshot.rollback();
        return false;
    }
}

void runAlone(FbConnection& connection, const QString& sql)
{
    FbTransaction tr(connection);
    tr.start();
    FbStatement(tr, sql).execute();
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    // The engine mode of the editor and the import program.
    EngineRoot::select(QStringLiteral(OGE_PROGRAM_DIR));
    QGuiApplication app(argc, argv);

    StationArguments arguments(argc, argv, QStringLiteral("station1000.fdb"));
    const QString& path = arguments.path;
    if (!arguments.scratch.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString importProgram = ImportCommandLine::programPath(QStringLiteral(OGE_PROGRAM_DIR));
    try {
        if (!arguments.prepare(QStringLiteral("station1000"), [](const QString& from, const QString& to) {
                StationGenerator::generate(from, to);
            }))
            return 1;
        std::printf("station %s: %.1f MB\n", qPrintable(path), QFileInfo(path).size() / 1048576.0);

        // The editor's session: the database saved once, then a change pending.
        FbConnection editor;
        editor.setDatabaseName(path);
        editor.setCredentials(user, password);
        editor.open();
        runAlone(editor, QStringLiteral("update IDENT set GUID = 'bench export 1000'"));
        FbTransaction& pending = editor.defaultTransaction();
        pending.start();
        FbStatement(pending, QStringLiteral("update FT_FAMILIES set NAME = NAME")).execute();

        const QString exportDir = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("export"));
        const QString backup = arguments.scratch.filePath(QStringLiteral("reference.fbk"));
        const QString plainCopy = arguments.scratch.filePath(QStringLiteral("plain.fdb"));
        const QString savedAs = arguments.scratch.filePath(QStringLiteral("saved-as.fdb"));
        QDir(exportDir).removeRecursively();

        // Once each to fill the file cache.
        timedRun(QStringLiteral("gbak"), {QStringLiteral("-b"), path, backup});
        QFile::remove(backup);

        // The floor of the export: in this process, the engine's backup written into a file
        // through a pipe while another thread hashes it (the two cores overlapped), forced to
        // disk; no program started, no description, no checksum file.
        const QString floorBackup = arguments.scratch.filePath(QStringLiteral("floor.fbk"));
        const FbBackup engineBackup(path, user, password);
        std::vector<double> floors;
        // The same floor with the content digest read meanwhile, as the export reads it (a thread
        // of the lowest priority, a connection of its own, opened before): the floor of the
        // export's work if the digest, which every package carries, counted as part of it.
        FbConnection reader;
        reader.setDatabaseName(path);
        reader.setCredentials(user, password);
        reader.open();
        std::vector<double> digestFloors;
        bool digested = true;
        const auto digestBehindTheBackup = [&] {
            std::thread side([&] {
                ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
                digested = digest(reader) && digested;
            });
            side.join();
        };
        // The processor time of the export (the import program) and of the floor (this
        // process): what the work costs, whatever else the machine runs meanwhile.
        std::vector<double> exportCpu, floorCpu;

        std::vector<double> gbak, exports, cp, saveAs;
        for (int round = 1; round <= 5; ++round) {
            settle();
            gbak.push_back(timedRun(QStringLiteral("gbak"), {QStringLiteral("-b"), path, backup}));
            QFile::remove(backup);
            settle();
            const double childrenBefore = processorMs(RUSAGE_CHILDREN);
            exports.push_back(timedRun(importProgram, {ImportCommandLine::argument(ImportCommandLine::importMode, path)}));
            exportCpu.push_back(processorMs(RUSAGE_CHILDREN) - childrenBefore);
            QDir(exportDir).removeRecursively();
            settle();
            const double selfBefore = processorMs(RUSAGE_SELF);
            floors.push_back(timed([&] { return !BackupPipe::write(engineBackup, floorBackup).isEmpty(); }));
            floorCpu.push_back(processorMs(RUSAGE_SELF) - selfBefore);
            QFile::remove(floorBackup);
            settle();
            digestFloors.push_back(
                timed([&] { return !BackupPipe::write(engineBackup, floorBackup, digestBehindTheBackup).isEmpty(); }));
            QFile::remove(floorBackup);
            if (!digested)
                return 1;
            settle();
            cp.push_back(timedRun(QStringLiteral("cp"), {path, plainCopy}));
            QFile::remove(plainCopy);
            settle();
            saveAs.push_back(timed([&] {
                const DatabaseCopy::Result copied = DatabaseCopy::copy(path, user, password, savedAs);
                if (!copied.ok())
                    std::fprintf(stderr, "save as failed: %d %s\n", copied.errorCode, qPrintable(copied.detail));
                return copied.ok();
            }));
            QFile::remove(savedAs);
            std::printf("round %d: gbak -b %.0f ms, export %.0f ms (processor %.0f ms), floor %.0f ms (processor %.0f ms), "
                        "floor with the digest %.0f ms, cp %.0f ms, save as %.0f ms\n", round, gbak.back(), exports.back(),
                        exportCpu.back(), floors.back(), floorCpu.back(), digestFloors.back(), cp.back(), saveAs.back());
            if (gbak.back() < 0 || exports.back() < 0 || floors.back() < 0 || digestFloors.back() < 0 || cp.back() < 0
                || saveAs.back() < 0)
                return 1;
        }
        // What the export does besides the floor's work, its largest part alone: the content
        // digest (every row, every picture read again through the engine), on one thread, three
        // times, the best of them.
        std::vector<double> digestWall, digestCpu;
        for (int round = 0; round < 3; ++round) {
            CpuStopwatch stopwatch;
            if (!digest(reader))
                return 1;
            digestWall.push_back(stopwatch.wallMs());
            digestCpu.push_back(stopwatch.cpuMs());
        }
        reader.close();
        pending.rollback();
        editor.close();

        const double g = median(gbak), e = median(exports), c = median(cp), s = median(saveAs), f = median(floors);
        std::printf("medians: gbak -b %.0f ms, export %.0f ms, floor (backup and hash overlapped, in process) %.0f ms, "
                    "cp %.0f ms, save as %.0f ms\n", g, e, f, c, s);
        std::printf("processor time medians: export %.0f ms, floor %.0f ms\n", median(exportCpu), median(floorCpu));
        // The machine's stalls only ever add time: the best round of each is printed beside the medians.
        const double bestExport = *std::min_element(exports.begin(), exports.end());
        const double bestFloor = *std::min_element(floors.begin(), floors.end());
        std::printf("best rounds: export %.0f ms, floor %.0f ms\n", bestExport, bestFloor);
        std::printf("content digest alone (best of 3): %.0f ms, processor %.0f ms\n",
                    *std::min_element(digestWall.begin(), digestWall.end()),
                    *std::min_element(digestCpu.begin(), digestCpu.end()));
        std::printf("floor with the content digest overlapped: median %.0f ms, best %.0f ms\n", median(digestFloors),
                    *std::min_element(digestFloors.begin(), digestFloors.end()));
        std::printf("export1000 time_ratio=%.3f saveas_ratio=%.3f floor_ratio=%.3f best_floor_ratio=%.3f floor_cpu_ratio=%.3f "
                    "digest_floor_ratio=%.3f\n",
                    e / g, s / c, e / f, bestExport / bestFloor, median(exportCpu) / median(floorCpu),
                    e / median(digestFloors));
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
