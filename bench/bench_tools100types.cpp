// Expanding one tool type of a station with 100 tool types in the tools window, against
// the three queries that read that type's rows.
//
// The station is basic.fdb plus tool types 101..200, each with 20 tools (numbers 1..2000),
// 60 parameters and a value for every tool and parameter: 2,000 tools, 6,000 parameter
// definitions, 120,000 values. Measured in one run, 31 alternating rounds after one
// warm-up, medians:
// - the reference: the three queries limited to the type (its tools, its parameter
//   definitions in their order, its values), prepared once, every column of every row
//   fetched, in the session's transaction;
// - ours: ToolTypeList::expand on the type (its tool source attached: the parameter
//   columns built and the tools and values loaded, the columns fitted to their content)
//   and the layout done. Painting the tool type list afterwards is measured and printed
//   apart (the list shows many type rows, which have nothing to do with the expand).
// Times are the measuring thread's processor time (the wall clock is printed too). Each
// round's ours is divided by the reference measured right after it; the last output line is
// the median of these ratios
//   tools100types time_ratio=<ours/reference>
// with the target time_ratio <= 2.
//
//   bench_tools100types [basic.fdb [station.fdb]]
// A given station.fdb is made when missing and kept, and used as it is when present.

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "CpuStopwatch.h"
#include "EngineFloor.h"

#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "tools/ToolListModel.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/ToolTypeList.h"
#include "tools/ui/ToolTypeRow.h"

#include <QApplication>
#include <QFile>
#include <QLayout>

#include <cstdio>
#include <vector>

namespace {

constexpr int kFirstType = 101;
constexpr int kTypes = 100;
constexpr int kToolsPerType = 20;
constexpr int kParamsPerType = 60;
constexpr int kMeasuredType = kFirstType + kTypes / 2;
constexpr int kRounds = 31;

void makeStation(const QString& path)
{
    FbConnection connection;
    connection.setDatabaseName(path);
    connection.open();
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement type(tr, QStringLiteral("insert into TT_TOOLTYPE (FID, NAME, DESCRIPTION, SCRIPT) values (?, ?, 'bench', "
                                        "'Type=MANUAL')"));
    FbStatement tool(tr, QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (?, ?, ?, ?, 0)"));
    FbStatement param(tr, QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, "
                                         "STRLEN, SUBSET) values (?, ?, ?, ?, ?, ?, 12, '1')"));
    FbStatement value(tr, QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (?, ?, ?)"));
    for (int t = 0; t < kTypes; ++t) {
        const int typeId = kFirstType + t;
        type.setInt(0, typeId);
        type.setText(1, QStringLiteral("Typ %1").arg(typeId));
        type.execute();
        for (int n = 1; n <= kToolsPerType; ++n) {
            const int number = t * kToolsPerType + n;
            tool.setInt(0, number);
            tool.setInt(1, typeId);
            tool.setText(2, QStringLiteral("W%1").arg(number));
            tool.setText(3, QStringLiteral("W%1").arg(number));
            tool.execute();
        }
        for (int p = 1; p <= kParamsPerType; ++p) {
            const int fid = t * kParamsPerType + p + 100;
            param.setInt(0, fid);
            param.setInt(1, typeId);
            param.setText(2, p % 3 == 0 ? QStringLiteral("Integer") : QStringLiteral("String"));
            param.setText(3, QStringLiteral("P%1").arg(p));
            param.setText(4, QStringLiteral("Parameter %1").arg(p));
            param.setInt(5, p);
            param.execute();
            for (int n = 1; n <= kToolsPerType; ++n) {
                value.setInt(0, fid);
                value.setInt(1, t * kToolsPerType + n);
                value.setText(2, p % 3 == 0 ? QString::number(p * 100 + n) : QStringLiteral("v%1.%2").arg(p).arg(n));
                value.execute();
            }
        }
    }
    tr.commit();
    connection.close();
}

int readAll(FbStatement& st, int typeId)
{
    st.setInt(0, typeId);
    st.execute();
    int rows = 0;
    while (st.fetch()) {
        for (int c = 0; c < st.columnCount(); ++c)
            (void)st.value(c);
        ++rows;
    }
    return rows;
}

// The leanest reading of the type's rows: three statements prepared once.
struct Reference
{
    explicit Reference(FbTransaction& tr)
        : tools(tr, QStringLiteral("select * from TOOL where TYP = ?")),
          params(tr, QStringLiteral("select * from TT_PARAMS where TOOLTYPE_ID = ? order by SEQ")),
          // the type's parameters first, their values by the key (an inner join reads the table)
          values(tr, QStringLiteral("select v.* from TT_PARAMS p left join TT_VALUES v on v.PARAMID = p.FID "
                                    "where p.TOOLTYPE_ID = ? and v.PARAMID is not null"))
    {
    }
    CpuStopwatch::Times round(int typeId)
    {
        CpuStopwatch watch;
        const int t = readAll(tools, typeId);
        const int p = readAll(params, typeId);
        const int v = readAll(values, typeId);
        const CpuStopwatch::Times times = watch.times();
        if (t != kToolsPerType || p != kParamsPerType || v != kToolsPerType * kParamsPerType)
            std::fprintf(stderr, "reference read %d tools, %d parameters, %d values\n", t, p, v);
        return times;
    }
    FbStatement tools;
    FbStatement params;
    FbStatement values;
};

// The floor: the same three queries through the engine's interface, prepared once, the
// rows left raw in the message.
struct Floor
{
    explicit Floor(FbTransaction& tr)
        : tools(tr, "select * from TOOL where TYP = ?"),
          params(tr, "select * from TT_PARAMS where TOOLTYPE_ID = ? order by SEQ"),
          values(tr, "select v.* from TT_PARAMS p left join TT_VALUES v on v.PARAMID = p.FID "
                     "where p.TOOLTYPE_ID = ? and v.PARAMID is not null")
    {
    }
    CpuStopwatch::Times round(int typeId)
    {
        CpuStopwatch watch;
        const int t = tools.run({typeId});
        const int p = params.run({typeId});
        const int v = values.run({typeId});
        const CpuStopwatch::Times times = watch.times();
        if (t != kToolsPerType || p != kParamsPerType || v != kToolsPerType * kParamsPerType)
            std::fprintf(stderr, "floor read %d tools, %d parameters, %d values\n", t, p, v);
        return times;
    }
    FloorStatement tools;
    FloorStatement params;
    FloorStatement values;
};

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    StationArguments arguments(argc, argv, QStringLiteral("tools100types.fdb"));
    const QString& path = arguments.path;
    try {
        // raise the number with every change to makeStation()
        if (!arguments.prepare(QStringLiteral("tools100types-1"), [](const QString& from, const QString& to) {
                if (!QFile::copy(from, to))
                    throw FbError(QStringLiteral("cannot copy %1").arg(from));
                QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
                makeStation(to);
            }))
            return 1;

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
        Reference reference(db.taGraficInterface());
        Floor floor(db.taGraficInterface());
        std::vector<double> floorCpu, pairedFloor;

        std::vector<double> oursWall, oursCpu, referenceCpu, pairedWall, pairedCpu, paintCpu, pairedWithPaint;
        int rows = 0, columns = 0;
        for (int round = 0; round <= kRounds; ++round) {
            types.reload(); // fresh rows without tool sources
            const int index = types.indexOfType(kMeasuredType);
            ToolTypeRow* row = types.row(index);
            QCoreApplication::processEvents();

            CpuStopwatch watch;
            types.expand(index);
            types.widget()->layout()->activate();
            const CpuStopwatch::Times ours = watch.times();
            watch.restart();
            const QPixmap painted = types.viewport()->grab();
            const CpuStopwatch::Times paint = watch.times();
            rows = row->model()->rowCount();
            columns = row->model()->columnCount();
            if (painted.isNull())
                std::fprintf(stderr, "nothing painted\n");
            if (round == 0)
                continue; // warms the engine's and the file's caches
            const CpuStopwatch::Times theirs = reference.round(kMeasuredType);
            const CpuStopwatch::Times least = floor.round(kMeasuredType);
            floorCpu.push_back(least.cpu);
            pairedFloor.push_back((ours.cpu + paint.cpu) / least.cpu);
            oursWall.push_back(ours.wall);
            oursCpu.push_back(ours.cpu);
            paintCpu.push_back(paint.cpu);
            pairedWithPaint.push_back((ours.cpu + paint.cpu) / theirs.cpu);
            referenceCpu.push_back(theirs.cpu);
            pairedWall.push_back(ours.wall / theirs.wall);
            pairedCpu.push_back(ours.cpu / theirs.cpu);
        }
        using BenchTiming::median;
        std::printf("tool list of type %d: %d tools, %d columns (%d parameters)\n", kMeasuredType, rows, columns,
                    columns - 4);
        std::printf("reference (three queries of the type): median %.2f ms processor time\n", median(referenceCpu));
        std::printf("ours (expand): median %.2f ms processor time, %.2f ms wall clock\n", median(oursCpu),
                    median(oursWall));
        std::printf("painting the list of types afterwards: median %.2f ms processor time (ratio with it %.2f)\n",
                    median(paintCpu), median(pairedWithPaint));
        std::printf("wall clock: median of the rounds' ratios %.2f\n", median(pairedWall));
        std::printf("floor (the three queries raw through the engine's interface): median %.2f ms processor time; "
                    "ours with painting against it, median of the rounds' ratios %.2f\n",
                    median(floorCpu), median(pairedFloor));
        std::printf("tools100types time_ratio=%.2f floor_ratio=%.2f\n", median(pairedCpu), median(pairedFloor));
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
