// The job sheets of a group of 100 jobs written as one PDF file.
//
// Generates a station with one group of 100 jobs (StationGenerator: an 800 x 600 picture,
// 6 bolts with markers, operations, tools and steps per job; kept in the bench cache), opens
// it as the editor does, then, five rounds each, alternating:
// - the reference: every job's picture, as the sheet takes it from the session's picture
//   cache, written as a PNG file;
// - the group's sheets: every job read through the job model (in a savepoint rolled back)
//   and the PDF file with its table of contents written, as "job sheet…" on the group does.
// Each is timed by this thread's processor time (the embedded engine and the PDF and PNG
// writers run on it); medians are compared. The last line is
//   jobsheet100 time_ratio=<sheets/PNG files>
// with a target of at most 2.
//
//   bench_jobsheet100 [basic.fdb [station.fdb]]

#include "BenchArguments.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "CpuStopwatch.h"
#include "StationGenerator.h"

#include "firebird/EngineRoot.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "jobeditor/JobError.h"
#include "jobeditor/JobSheetReading.h"
#include "jobeditor/JobSheetWriter.h"
#include "pictures/ThumbnailCache.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>

#include <cstdio>
#include <vector>

using namespace BenchTiming;

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    EngineRoot::select(QStringLiteral(OGE_PROGRAM_DIR));
    QGuiApplication app(argc, argv);

    StationArguments arguments(argc, argv, QStringLiteral("station100.fdb"));
    if (!arguments.scratch.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    try {
        if (!arguments.prepare(QStringLiteral("jobsheet100-1"), [](const QString& from, const QString& to) {
                StationGenerator::Options options;
                options.groups = 1;
                options.jobsPerGroup = 100;
                options.boltsPerJob = 6;
                StationGenerator::generate(from, to, options);
            }))
            return 1;
        BenchSession session(arguments.path);
        if (!session.open())
            return 1;
        TDBModule& db = session.db;
        FbTransaction& transaction = db.taGraficInterface();
        int group = 0;
        {
            FbStatement st(transaction, QStringLiteral("select first 1 S.PART from SEQPART S join PART P on P.PART = S.PART "
                                                       "where S.ROOT = 0 and P.NODE = 0 order by S.SEQ"));
            st.execute();
            if (st.fetch())
                group = st.integer(0);
        }
        const QList<int> jobs = JobSheetReading::jobsOf(transaction, group);
        const QString title = JobSheetReading::entryName(transaction, group);
        const QDir out(arguments.scratch.path());

        const auto pngFiles = [&] {
            for (int part : jobs) {
                const QImage picture = db.thumbnailCache().picture(part);
                picture.save(out.filePath(QStringLiteral("job%1.png").arg(part)), "PNG");
            }
        };
        int pages = 0;
        qint64 bytes = 0;
        double readingMs = 0;
        const auto sheets = [&] {
            CpuStopwatch reading;
            const QDateTime now = QDateTime::currentDateTime();
            QList<JobSheet> read;
            for (int part : jobs)
                read.append(JobSheetReading::readJob(db, session.settings, part, now));
            readingMs = reading.cpuMs();
            const QString path = out.filePath(QStringLiteral("group.pdf"));
            {
                QPdfWriter writer(path);
                writer.setPageLayout(JobSheetWriter::pageLayout(QLocale(QLocale::German, QLocale::Germany)));
                pages = JobSheetWriter::write(writer, read, title).pageCount;
            }
            bytes = QFileInfo(path).size();
        };
        // Once each to fill the caches.
        pngFiles();
        sheets();
        std::printf("group \"%s\": %d jobs, %d pages, %.1f MB\n", qPrintable(title), int(jobs.size()), pages,
                    bytes / 1048576.0);

        const int rounds = qEnvironmentVariableIntValue("OGE_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("OGE_BENCH_ROUNDS") : 5;
        std::vector<double> png, pdf;
        for (int round = 1; round <= rounds; ++round) {
            CpuStopwatch watch;
            pngFiles();
            png.push_back(watch.cpuMs());
            watch.restart();
            sheets();
            pdf.push_back(watch.cpuMs());
            std::printf("round %d: PNG files %.0f ms, job sheets %.0f ms (reading the jobs %.0f ms)\n", round, png.back(),
                        pdf.back(), readingMs);
        }
        const double p = median(png), s = median(pdf);
        std::printf("medians: PNG files %.0f ms, job sheets %.0f ms\n", p, s);
        std::printf("jobsheet100 time_ratio=%.3f\n", s / p);
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    } catch (const JobError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
