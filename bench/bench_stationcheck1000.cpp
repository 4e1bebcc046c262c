// The station check and "where used" on a station of 1,000 jobs.
//
// The station (StationGenerator: 50 groups of 20 jobs, 4 bolts each, tools, families with
// models and members) is a copy of the one kept in the bench cache; then, seven rounds each,
// alternating, in one read-only transaction:
// - the reference of the check: reading every row of the tables the check reads (PART,
//   SEQPART, BOLT, BOLTS_POSITION, AKTION, ABLAUF, AKTION_01, AKTION_02, TOOL, TT_TOOLTYPE,
//   GWK, FT_FAMILIES, TOTALTYP, PARTCODE, PARTGROUP, IDENT; every value taken, of the
//   pictures only whether there is one); the bare fetching of those rows is printed beside it;
// - the check: StationCheck::run;
// - the reference of "where used": the plain query of the steps whose operations have a tool
//   row with the tool used most;
// - "where used": ToolUsage::ofTool of that tool (with the families and models).
// Each is timed by this thread's processor time (the embedded engine runs on it), which the
// other processes of a shared machine do not change; medians are compared. The last two lines are
//   stationcheck1000 time_ratio=<check/reading>
//   whereused1000 time_ratio=<where used/plain query>
// with targets of at most 2 for both.
//
//   bench_stationcheck1000 [basic.fdb [station.fdb]]

#include "BenchArguments.h"
#include "BenchTiming.h"
#include "CpuStopwatch.h"
#include "StationGenerator.h"

#include "firebird/EngineRoot.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "jobeditor/StationCheck.h"
#include "tools/ToolUsage.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <vector>

using namespace BenchTiming;

namespace {

// Processor milliseconds of `step`.
template<typename Step>
double cpu(Step step)
{
    CpuStopwatch watch;
    step();
    return watch.cpuMs();
}

const char* const tables[] = {"PART",      "SEQPART",   "BOLT", "BOLTS_POSITION", "AKTION",      "ABLAUF",
                              "AKTION_01", "AKTION_02", "TOOL", "TT_TOOLTYPE",    "GWK",         "FT_FAMILIES",
                              "TOTALTYP",  "PARTCODE",  "PARTGROUP", "IDENT"};

// Every row with every value taken as a reader takes it (of PART's pictures only whether
// there is one); with `values` false the rows are only fetched.
int readEveryRow(FbTransaction& tr, bool values = true)
{
    int rows = 0;
    for (const char* table : tables) {
        // The pictures are not the check's: it asks only whether there is one.
        const QString columns = QLatin1String(table) == QLatin1String("PART")
            ? QStringLiteral("PART, SHORT, NAME, NODE, IMAGE, IMAGE_CRC, EXTENDED, THUMBNAIL is null")
            : QStringLiteral("*");
        FbStatement st(tr, QStringLiteral("select %1 from %2").arg(columns, QLatin1String(table)));
        st.execute();
        while (st.fetch()) {
            ++rows;
            if (values)
                for (int c = 0; c < st.columnCount(); ++c)
                    if (!st.isNull(c))
                        (void)st.value(c);
        }
    }
    return rows;
}

int plainUses(FbTransaction& tr, int tool)
{
    FbStatement st(tr, QStringLiteral("select B.PART, P.SHORT, B.BOLT, B.NAME, A.STEP, A.VAR1 from AKTION_02 T "
                                      "join AKTION A on A.VAR2 = T.VAR2 join BOLT B on B.BOLT = A.BOLT "
                                      "join PART P on P.PART = B.PART where T.TOOL = ?"));
    st.setInt(0, tool);
    st.execute();
    int rows = 0;
    while (st.fetch())
        ++rows;
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    EngineRoot::select(QStringLiteral(OGE_PROGRAM_DIR));
    QGuiApplication app(argc, argv);

    StationArguments arguments(argc, argv, QStringLiteral("station1000.fdb"));
    if (!arguments.scratch.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    try {
        // The station of bench_open1000, made once and kept in the bench cache.
        if (!arguments.prepare(QStringLiteral("station1000"), [](const QString& from, const QString& to) {
                StationGenerator::generate(from, to);
            }))
            return 1;
        FbConnection connection;
        StationGenerator::connect(connection, arguments.path);
        FbTransaction& tr = connection.defaultTransaction();
        tr.startReadOnly();

        int tool = 0;
        {
            FbStatement st(tr, QStringLiteral("select first 1 TOOL from AKTION_02 where TOOL <> 0 group by TOOL order by count(*) desc"));
            st.execute();
            if (st.fetch())
                tool = st.integer(0);
        }
        // Once each to fill the caches.
        const int rows = readEveryRow(tr);
        const QList<StationCheck::Item> items = StationCheck::run(tr);
        const int plain = plainUses(tr, tool);
        const QList<ToolUsage::Use> uses = ToolUsage::ofTool(tr, tool);
        std::printf("%d rows; the check found %d; tool %d: %d steps (%d by the plain query)\n", rows, int(items.size()), tool,
                    int(uses.size()), plain);

        std::vector<double> fetching, reading, checking, query, whereUsed;
        for (int round = 1; round <= 7; ++round) {
            fetching.push_back(cpu([&] { readEveryRow(tr, false); }));
            reading.push_back(cpu([&] { readEveryRow(tr); }));
            checking.push_back(cpu([&] { StationCheck::run(tr); }));
            query.push_back(cpu([&] { plainUses(tr, tool); }));
            whereUsed.push_back(cpu([&] { ToolUsage::ofTool(tr, tool); }));
            std::printf("round %d: fetching %.1f ms, reading %.1f ms, check %.1f ms, plain query %.2f ms, where used %.2f ms\n", round,
                        fetching.back(), reading.back(), checking.back(), query.back(), whereUsed.back());
        }
        tr.rollback();
        connection.close();
        const double f = median(fetching), r = median(reading), c = median(checking), q = median(query), w = median(whereUsed);
        std::printf("medians: fetching %.1f ms (check/fetching %.2f), reading %.1f ms, check %.1f ms, plain query %.2f ms, where used %.2f ms\n", f, c / f, r, c, q, w);
        std::printf("stationcheck1000 time_ratio=%.3f\n", c / r);
        std::printf("whereused1000 time_ratio=%.3f\n", w / q);
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
