// Expanding a tool type with 20 tools and 60 parameters (1,200 values) in the tools window
// and painting its tool list (offscreen).
//
// The station is basic.fdb plus tool type 20 with tools 1..20, 60 parameters (text and
// number columns) and a value for every tool and parameter. Measured in one run, 31
// alternating rounds after one warm-up, medians:
// - the reference: the three plain queries that read those rows (all tools, the parameter
//   definitions in their order, all values), every column of every row fetched;
// - the floor: the two statements that expanding the type runs (its parameter definitions
//   in their order, its values), straight through the engine's interface on an attachment
//   of its own, prepared once, one transaction, rows fetched raw;
// - ours: ToolTypeList::expand on the type (its tool source attached: the parameter
//   columns built and the tools and values loaded, the columns fitted to their content),
//   then the event loop's passes until the window has settled: the layout done, the tool
//   panel widened for the new columns and everything that changed painted into the
//   window's backing store, the tool list among it (a round whose list was not painted is
//   counted as a fault).
// Times are the measuring thread's processor time (the machine is shared; the wall clock is
// printed too). Each round's ours is divided by the reference and the floor measured right
// after it; the last output line holds the medians of these ratios
//   tools20x60 time_ratio=<ours/reference> floor_ratio=<ours/floor>
// with the targets time_ratio <= 2 and floor_ratio <= 2.
//
//   bench_tools20x60 [basic.fdb [station.fdb]]
// A given station.fdb is made when missing and kept, and used as it is when present.

#include "BenchArguments.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "CpuStopwatch.h"
#include "RawFloor.h"

#include "datasource/DataController.h"
#include "datasource/TPolymorphDataSource.h"
#include "datasource/ToolTypeRows.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "tools/ToolListModel.h"
#include "tools/ToolsData.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/ToolListView.h"
#include "tools/ui/ToolTypeList.h"
#include "tools/ui/ToolTypeRow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kType = 20;
constexpr int kTools = 20;
constexpr int kParams = 60;
constexpr int kRounds = 31; // timings of a few milliseconds: many rounds, medians

void makeStation(const QString& path)
{
    FbConnection connection;
    connection.setDatabaseName(path);
    connection.open();
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement(tr, QStringLiteral("insert into TT_TOOLTYPE (FID, NAME, DESCRIPTION, SCRIPT) "
                                   "values (20, 'Spindeln', 'bench', 'Type=MANUAL')")).execute();
    FbStatement tool(tr, QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (?, 20, ?, ?, 0)"));
    for (int t = 1; t <= kTools; ++t) {
        tool.setInt(0, t);
        tool.setText(1, QStringLiteral("Spindel %1").arg(t));
        tool.setText(2, QStringLiteral("Spindel %1").arg(t));
        tool.execute();
    }
    FbStatement param(tr, QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, "
                                         "STRLEN, SUBSET) values (?, 20, ?, ?, ?, ?, ?, '1')"));
    for (int p = 1; p <= kParams; ++p) {
        param.setInt(0, 100 + p);
        param.setText(1, p % 3 == 0 ? QStringLiteral("Integer") : QStringLiteral("String"));
        param.setText(2, QStringLiteral("P%1").arg(p));
        param.setText(3, QStringLiteral("Parameter %1").arg(p));
        param.setInt(4, p);
        param.setInt(5, 12);
        param.execute();
    }
    FbStatement value(tr, QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (?, ?, ?)"));
    for (int p = 1; p <= kParams; ++p)
        for (int t = 1; t <= kTools; ++t) {
            value.setInt(0, 100 + p);
            value.setInt(1, t);
            value.setText(2, p % 3 == 0 ? QString::number(p * 100 + t) : QStringLiteral("v%1.%2").arg(p).arg(t));
            value.execute();
        }
    tr.commit();
    connection.close();
}

int readAll(TDBModule& db, const QString& sql)
{
    FbStatement st(db.taGraficInterface(), sql);
    st.execute();
    int rows = 0;
    while (st.fetch()) {
        for (int c = 0; c < st.columnCount(); ++c)
            (void)st.value(c);
        ++rows;
    }
    return rows;
}

CpuStopwatch::Times referenceRound(TDBModule& db)
{
    CpuStopwatch watch;
    const int tools = readAll(db, QStringLiteral("select * from TOOL"));
    const int params = readAll(db, QStringLiteral("select *  from TT_PARAMS order by SEQ"));
    const int values = readAll(db, QStringLiteral("select * from TT_VALUES"));
    const CpuStopwatch::Times times = watch.times();
    if (tools != kTools || params < kParams || values != kTools * kParams)
        std::fprintf(stderr, "reference read %d tools, %d parameters, %d values\n", tools, params, values);
    return times;
}

// The statements of expanding the type, as the tool list runs them.
struct Floor
{
    Floor(const QString& path, const QString& valuesSql) : raw(path)
    {
        params = raw.prepare(ToolTypeRows::definitionsOfTypeSql());
        values = raw.prepare(QString(valuesSql).replace(QStringLiteral(":TOOLTYPE"), QStringLiteral("?")));
    }
    CpuStopwatch::Times round()
    {
        CpuStopwatch watch;
        const int definitions = raw.run(params, {kType});
        const int read = raw.run(values, {kType});
        const CpuStopwatch::Times times = watch.times();
        if (definitions != kParams || read != kTools * kParams)
            std::fprintf(stderr, "floor read %d parameters, %d values\n", definitions, read);
        return times;
    }
    RawFloor raw;
    int params = 0;
    int values = 0;
};

// Counts the paints of the window's widgets, and those of one list apart.
struct PaintCounter : QObject
{
    QObject* list = nullptr;
    int paints = 0;
    int listPaints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (watched == list)
                ++listPaints;
        }
        return false;
    }
};

// What the event loop does after a command until the window stands still: posted events
// (layout requests, queued calls), due timers and the paint of what changed, pass after
// pass until a pass paints nothing more.
void settle(PaintCounter& paints)
{
    for (int pass = 0; pass < 10; ++pass) {
        const int before = paints.paints;
        QCoreApplication::processEvents();
        if (paints.paints == before && pass > 0)
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    const StationArguments arguments(argc, argv, QStringLiteral("tools20x60.fdb"));
    const QString& base = arguments.base;
    const QString& path = arguments.path;
    try {
        if (!QFile::exists(path)) {
            if (!QFile::copy(base, path)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(base));
                return 1;
            }
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            makeStation(path);
        }

        BenchSession session(path);
        if (!session.open())
            return 1;
        TDBModule& db = session.db;
        TToolsForm tools(db, session.prompt, false);
        tools.resize(1400, 900);
        tools.show();
        tools.InitToolsWindow();
        QCoreApplication::processEvents();
        ToolTypeList& types = *tools.toolTypes();

        Floor floor(path, tools.data().qryValues().sql());
        PaintCounter paints;
        qApp->installEventFilter(&paints);
        int unpainted = 0;
        std::vector<double> oursWall, oursCpu, referenceWall, referenceCpu, pairedWall, pairedCpu;
        std::vector<double> floorCpu, pairedFloor;
        int rows = 0, columns = 0;
        for (int round = 0; round <= kRounds; ++round) {
            types.reload(); // a fresh row without a tool source
            const int index = types.indexOfType(kType);
            ToolTypeRow* row = types.row(index);
            settle(paints);

            paints.list = row->view()->viewport();
            paints.listPaints = 0;
            CpuStopwatch watch;
            types.expand(index);
            settle(paints);
            const CpuStopwatch::Times ours = watch.times();
            rows = row->model()->rowCount();
            columns = row->model()->columnCount();
            if (paints.listPaints == 0)
                ++unpainted;
            if (round == 0)
                continue; // warms the engine's and the file's caches
            const CpuStopwatch::Times reference = referenceRound(db);
            const CpuStopwatch::Times floorTimes = floor.round();
            floorCpu.push_back(floorTimes.cpu);
            pairedFloor.push_back(ours.cpu / floorTimes.cpu);
            oursWall.push_back(ours.wall);
            oursCpu.push_back(ours.cpu);
            referenceWall.push_back(reference.wall);
            referenceCpu.push_back(reference.cpu);
            pairedWall.push_back(ours.wall / reference.wall);
            pairedCpu.push_back(ours.cpu / reference.cpu);
        }
        using BenchTiming::median;
        std::printf("tool list: %d tools, %d columns (%d parameters)\n", rows, columns, columns - 4);
        {
            // Where the time goes: attaching alone, fitting the columns alone.
            std::vector<double> attachOnly, fitOnly, paintOnly;
            for (int round = 0; round < kRounds; ++round) {
                types.reload();
                const int index = types.indexOfType(kType);
                ToolTypeRow* row = types.row(index);
                settle(paints);
                QStringList errors;
                CpuStopwatch watch;
                AttachToolDataSource(row->detail(), kType, db.qryTool(), tools.data().qryParams(),
                                     tools.data().qryValues(), {}, errors);
                attachOnly.push_back(watch.cpuMs());
                row->setExpanded(true);
                types.focusRow(index);
                watch.restart();
                row->view()->fitColumnsToContent();
                fitOnly.push_back(watch.cpuMs());
                watch.restart();
                settle(paints);
                paintOnly.push_back(watch.cpuMs());
            }
            std::printf("breakdown (processor time): attaching %.2f ms, fitting the columns %.2f ms, laying out and "
                        "painting %.2f ms\n",
                        median(attachOnly), median(fitOnly), median(paintOnly));
        }
        std::printf("reference (three queries): median %.2f ms processor time, %.2f ms wall clock\n",
                    median(referenceCpu), median(referenceWall));
        std::printf("floor (two statements, raw): median %.2f ms processor time\n", median(floorCpu));
        std::printf("ours: median %.2f ms processor time, %.2f ms wall clock\n", median(oursCpu), median(oursWall));
        std::printf("wall clock: median of the rounds' ratios %.2f\n", median(pairedWall));
        qApp->removeEventFilter(&paints);
        if (unpainted)
            std::fprintf(stderr, "%d rounds did not paint the tool list\n", unpainted);
        std::printf("tools20x60 time_ratio=%.2f floor_ratio=%.2f\n", median(pairedCpu), median(pairedFloor));
        if (unpainted)
            return 2;
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
