// Expanding a tool type with 20 tools and 60 parameters (1,200 values) in the tools window
// and painting its tool list (offscreen).
//
// The station is basic.fdb plus tool type 20 with tools 1..20, 60 parameters (text and
// number columns) and a value for every tool and parameter. Measured in one run, 31
// alternating rounds after one warm-up, medians:
// - the reference: the three plain queries that read those rows (all tools, the parameter
//   definitions in their order, all values), every column of every row fetched;
// - the floor: the same work done the leanest way in-process, the list painted included as
//   the planner waits for it: the two statements that expanding the type runs (its
//   parameter definitions in their order, its values) straight through the engine's
//   interface on an attachment of its own, prepared once, one transaction, rows fetched raw
//   and their texts kept as bytes; then one paint into a QImage the size of the part of the
//   tool list the window shows (its viewport's visible part and the header strip above it):
//   the column captions and every shown value as a plain text at its cell's place (the
//   places taken from the list once, untimed); no grid lines, no backgrounds, no style.
//   Turning the drawn bytes into QStrings is part of that paint;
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
// with the targets time_ratio <= 2 and floor_ratio <= 2. The line before it gives ours
// against the two statements alone (no paint), as the floor was measured before:
//   tools20x60 floor_db_ratio=<ours/the two statements>
//
//   bench_tools20x60 [basic.fdb [station.fdb]]
// A given station.fdb is made when missing and kept, and used as it is when present. With
// OGE_BENCH_SHOT=<file.png> the window with the type expanded is saved there at the end,
// drawn afresh, and beside it (<file>-screen.png) as its paints left it on the screen.

#include "base/ui/ClippedStyle.h"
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
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// The columns of the tool list before the parameters' (those of the tool's own fields).
int fixedColumns(ToolTypeRow& row)
{
    return row.model()->columnCount() - kParams;
}

// Where the floor draws: the tool list's geometry after the type was expanded (the part of
// its viewport the window shows, the header strip above it, the cells' places), taken from
// the list once and not timed. A parameter's column is found by its place in the order of
// the definitions, a tool's row by its number.
struct FloorLayout
{
    QSize image;          // the header strip and the shown part of the viewport
    QPoint shownTopLeft;  // of that part, in viewport coordinates
    int headerHeight = 0;
    int fixedColumns = 0; // columns before the parameters'
    std::vector<QRect> columns; // per parameter column: x and width (viewport coordinates)
    std::vector<std::pair<int, QString>> fixedCaptions; // the shown fixed columns': x, caption
    std::vector<int> rowOfTool; // by tool number: its row's y (viewport coordinates), -1 none
    int rowHeight = 0;
    QFont font;

    static FloorLayout of(ToolTypeRow& row, int fixedColumns)
    {
        FloorLayout layout;
        ToolListView& view = *row.view();
        QWidget& viewport = *view.viewport();
        const QRect shown = viewport.visibleRegion().boundingRect();
        layout.headerHeight = view.horizontalHeader()->height();
        layout.image = QSize(shown.width(), shown.height() + layout.headerHeight);
        layout.shownTopLeft = shown.topLeft();
        layout.fixedColumns = fixedColumns;
        for (int c = 0; c < fixedColumns; ++c)
            if (!view.isColumnHidden(c))
                layout.fixedCaptions.emplace_back(view.columnViewportPosition(c),
                                                  view.model()->headerData(c, Qt::Horizontal).toString());
        for (int c = fixedColumns; c < view.model()->columnCount(); ++c)
            layout.columns.emplace_back(view.columnViewportPosition(c), 0, view.columnWidth(c), 0);
        const int toolColumn = row.model()->columnOfField(QStringLiteral("TOOL"));
        for (int r = 0; r < view.model()->rowCount(); ++r) {
            const int tool = view.model()->index(r, toolColumn).data().toInt();
            if (tool < 0 || tool > 100000)
                continue;
            if (size_t(tool) >= layout.rowOfTool.size())
                layout.rowOfTool.resize(size_t(tool) + 1, -1);
            layout.rowOfTool[size_t(tool)] = view.rowViewportPosition(r);
        }
        layout.rowHeight = view.rowHeight(0);
        layout.font = view.font();
        return layout;
    }
};

// The floor: the statements of expanding the type, as the tool list runs them, and what
// they read drawn as plain texts in one paint of an image the size of the shown part of
// the list: the parameters' captions in the header strip, each value at its cell.
struct Floor
{
    Floor(const QString& path, const QString& valuesSql) : raw(path)
    {
        params = raw.prepare(ToolTypeRows::definitionsOfTypeSql());
        values = raw.prepare(QString(valuesSql).replace(QStringLiteral(":TOOLTYPE"), QStringLiteral("?")));
    }
    // The two statements alone, rows fetched raw.
    CpuStopwatch::Times statements()
    {
        CpuStopwatch watch;
        const int definitions = raw.run(params, {kType});
        const int read = raw.run(values, {kType});
        const CpuStopwatch::Times times = watch.times();
        if (definitions != kParams || read != kTools * kParams)
            std::fprintf(stderr, "floor read %d parameters, %d values\n", definitions, read);
        return times;
    }
    // The two statements, their rows kept as raw bytes, and the one paint.
    CpuStopwatch::Times painted(const FloorLayout& layout)
    {
        CpuStopwatch watch;
        bytes.clear();
        captions.clear();
        cells.clear();
        // definitions: FID, PARAMTYPE, NAME, DESCRIPTION, STRLEN, SUBSET
        const unsigned fidAt = raw.columnOffset(params, 0), nameAt = raw.columnOffset(params, 2),
                       descriptionAt = raw.columnOffset(params, 3);
        const unsigned nameNull = raw.nullOffset(params, 2), descriptionNull = raw.nullOffset(params, 3);
        fids.clear();
        raw.run(params, {kType}, [&](const unsigned char* m) {
            fids.push_back(load<int>(m + fidAt));
            const bool described = !load<short>(m + descriptionNull) && load<unsigned short>(m + descriptionAt) > 0;
            const unsigned at = described ? descriptionAt : nameAt;
            captions.push_back(keep(m, at, described || !load<short>(m + nameNull)));
        });
        // values: PARAMID, TOOL_ID, VAL
        const unsigned paramAt = raw.columnOffset(values, 0), toolAt = raw.columnOffset(values, 1),
                       valAt = raw.columnOffset(values, 2), valNull = raw.nullOffset(values, 2);
        raw.run(values, {kType}, [&](const unsigned char* m) {
            cells.push_back({load<int>(m + paramAt), load<int>(m + toolAt), keep(m, valAt, !load<short>(m + valNull))});
        });
        const int read = int(cells.size());

        QImage image(layout.image, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(layout.font);
            painter.setPen(Qt::black);
            const int ascent = QFontMetrics(layout.font).ascent();
            const int left = layout.shownTopLeft.x(), right = left + layout.image.width();
            const int top = layout.shownTopLeft.y(), bottom = top + layout.image.height() - layout.headerHeight;
            const auto shownX = [&](const QRect& column) { return column.right() >= left && column.left() < right; };
            for (const auto& [x, caption] : layout.fixedCaptions)
                if (x >= left && x < right)
                    painter.drawText(x - left + 4, ascent + 2, caption);
            const int columnCount = int(std::min(layout.columns.size(), captions.size()));
            for (int c = 0; c < columnCount; ++c)
                if (shownX(layout.columns[size_t(c)]))
                    painter.drawText(layout.columns[size_t(c)].left() - left + 4, ascent + 2, text(captions[size_t(c)]));
            // A value's column by its parameter's place among the definitions.
            const auto columnOf = [&](int paramId) {
                for (size_t c = 0; c < fids.size(); ++c)
                    if (fids[c] == paramId)
                        return int(c);
                return -1;
            };
            int lastParam = 0, lastColumn = -1;
            for (const Cell& cell : cells) {
                if (cell.param != lastParam) {
                    lastParam = cell.param;
                    lastColumn = columnOf(cell.param);
                }
                if (lastColumn < 0 || lastColumn >= columnCount || cell.tool < 0
                    || size_t(cell.tool) >= layout.rowOfTool.size() || layout.rowOfTool[size_t(cell.tool)] < 0)
                    continue;
                const QRect& column = layout.columns[size_t(lastColumn)];
                const int y = layout.rowOfTool[size_t(cell.tool)];
                if (!shownX(column) || y + layout.rowHeight <= top || y >= bottom || cell.text.length == 0)
                    continue;
                painter.drawText(column.left() - left + 4, y - top + layout.headerHeight + ascent + 2, text(cell.text));
            }
        }
        const CpuStopwatch::Times times = watch.times();
        if (int(fids.size()) != kParams || read != kTools * kParams)
            std::fprintf(stderr, "floor read %d parameters, %d values\n", int(fids.size()), read);
        return times;
    }

    struct Span
    {
        size_t at = 0;
        size_t length = 0;
    };
    struct Cell
    {
        int param;
        int tool;
        Span text;
    };
    template <typename T>
    static T load(const unsigned char* p)
    {
        T value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    // A VARCHAR's characters copied out of the message (which the next row overwrites).
    Span keep(const unsigned char* message, unsigned at, bool present)
    {
        if (!present)
            return {};
        const unsigned short length = load<unsigned short>(message + at);
        const size_t start = bytes.size();
        bytes.insert(bytes.end(), message + at + 2, message + at + 2 + length);
        return {start, length};
    }
    QString text(const Span& span) const
    {
        return QString::fromLatin1(bytes.data() + span.at, qsizetype(span.length));
    }

    RawFloor raw;
    int params = 0;
    int values = 0;
    std::vector<char> bytes;
    std::vector<Span> captions;
    std::vector<int> fids;
    std::vector<Cell> cells;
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
// pass until two passes in a row paint nothing (a pass can start a zero timer whose paint
// comes one pass later: the overview's scroll bar appears so after its panel narrowed).
void settle(PaintCounter& paints)
{
    int quiet = 0;
    for (int pass = 0; pass < 20 && quiet < 2; ++pass) {
        const int before = paints.paints;
        QCoreApplication::processEvents();
        quiet = paints.paints == before && pass > 0 ? quiet + 1 : 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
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

        // OGE_BENCH_PROFILE=<rounds>: only ours, that many rounds, for a profiler. With
        // OGE_BENCH_PERF_CTL=<fifo> and OGE_BENCH_PERF_ACK=<fifo> (perf record
        // --control=fifo:<ctl>,<ack> -D -1) the profiler records the measured part alone.
        if (const int profileRounds = qEnvironmentVariableIntValue("OGE_BENCH_PROFILE"); profileRounds > 0) {
            PaintCounter counter;
            qApp->installEventFilter(&counter);
            QFile control(qEnvironmentVariable("OGE_BENCH_PERF_CTL"));
            QFile ack(qEnvironmentVariable("OGE_BENCH_PERF_ACK"));
            const bool controlled = !control.fileName().isEmpty() && control.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            const bool acked = controlled && !ack.fileName().isEmpty() && ack.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            const auto tell = [&](const char* command) {
                if (controlled)
                    control.write(command);
                char reply[5];
                if (acked)
                    ack.read(reply, 5); // "ack\n\0": the profiler has done it
            };
            // OGE_BENCH_TRACE=1: the paints and layout requests of the last round, widget by
            // widget, each with the processor time since the event before it (what the
            // widget before did, its children's backgrounds included); =2: and those of
            // closing the type after it.
            struct Trace : QObject
            {
                CpuStopwatch sinceLast; // processor time since the event before
                bool eventFilter(QObject* watched, QEvent* event) override
                {
                    if (event->type() == QEvent::Paint || event->type() == QEvent::LayoutRequest
                        || event->type() == QEvent::UpdateLater) {
                        QString what = event->type() == QEvent::Paint ? QStringLiteral("paint %1").arg(
                                                                            [&] {
                                                                                const QRect r = static_cast<QPaintEvent*>(event)->rect();
                                                                                return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
                                                                            }())
                                     : event->type() == QEvent::LayoutRequest ? QStringLiteral("layout")
                                                                              : QStringLiteral("update-later");
                        QString path;
                        for (QObject* o = watched; o; o = o->parent())
                            path = QStringLiteral("%1(%2)/").arg(QString::fromLatin1(o->metaObject()->className()), o->objectName()) + path;
                        std::printf("%6.0f us %s %s\n", sinceLast.cpuMs() * 1000, qPrintable(what), qPrintable(path));
                        sinceLast.restart();
                    }
                    return false;
                }
            } trace;
            const bool tracing = qEnvironmentVariableIntValue("OGE_BENCH_TRACE") > 0;
            if (tracing)
                for (QAbstractScrollArea* area : tools.findChildren<QAbstractScrollArea*>())
                    QObject::connect(area->horizontalScrollBar(), &QScrollBar::rangeChanged, area, [area](int a, int b) {
                        std::printf("range %s %d..%d\n", area->metaObject()->className(), a, b);
                    });
            for (int round = 0; round < profileRounds; ++round) {
                types.reload();
                const int index = types.indexOfType(kType);
                settle(counter);
                tell("enable\n");
                if (tracing && round == profileRounds - 1) {
                    qApp->installEventFilter(&trace);
                    trace.sinceLast.restart();
                }
                types.expand(index);
                settle(counter);
                if (tracing && round == profileRounds - 1)
                    std::printf("%6.0f us (the end)\n", trace.sinceLast.cpuMs() * 1000);
                qApp->removeEventFilter(&trace);
                tell("disable\n");
            }
            if (qEnvironmentVariableIntValue("OGE_BENCH_TRACE") > 1) { // and closing the type again
                std::printf("closing\n");
                qApp->installEventFilter(&trace);
                types.collapse(types.indexOfType(kType));
                settle(counter);
                qApp->removeEventFilter(&trace);
            }
            qApp->removeEventFilter(&counter);
            return 0;
        }

        Floor floor(path, tools.data().qryValues().sql());
        FloorLayout layout;
        PaintCounter paints;
        qApp->installEventFilter(&paints);
        int unpainted = 0;
        std::vector<double> oursWall, oursCpu, referenceWall, referenceCpu, pairedWall, pairedCpu;
        std::vector<double> floorCpu, pairedFloor, statementsCpu, pairedStatements;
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
            if (round == 0) { // warms the engine's and the file's caches
                layout = FloorLayout::of(*row, fixedColumns(*row));
                continue;
            }
            const CpuStopwatch::Times reference = referenceRound(db);
            const CpuStopwatch::Times floorTimes = floor.painted(layout);
            const CpuStopwatch::Times statementTimes = floor.statements();
            floorCpu.push_back(floorTimes.cpu);
            pairedFloor.push_back(ours.cpu / floorTimes.cpu);
            statementsCpu.push_back(statementTimes.cpu);
            pairedStatements.push_back(ours.cpu / statementTimes.cpu);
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
        std::printf("floor (two statements, raw, and their values drawn as plain texts into %d x %d pixels of the "
                    "list): median %.2f ms processor time\n",
                    layout.image.width(), layout.image.height(), median(floorCpu));
        std::printf("the two statements alone: median %.2f ms processor time\n", median(statementsCpu));
        std::printf("ours: median %.2f ms processor time, %.2f ms wall clock\n", median(oursCpu), median(oursWall));
        std::printf("wall clock: median of the rounds' ratios %.2f\n", median(pairedWall));
        qApp->removeEventFilter(&paints);
        // The look of the window with the type expanded, for comparing two builds.
        const QString shot = qEnvironmentVariable("OGE_BENCH_SHOT");
        if (!shot.isEmpty()) {
            types.reload();
            settle(paints);
            types.expand(types.indexOfType(kType));
            settle(paints);
            // What the window's paints left on the screen, and the window drawn afresh.
            const QString painted = QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-screen.png"));
            if (!tools.screen()->grabWindow(tools.winId()).save(painted, "PNG"))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(painted));
            if (!tools.grab().save(shot, "PNG"))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(shot));
        }
        if (unpainted)
            std::fprintf(stderr, "%d rounds did not paint the tool list\n", unpainted);
        std::printf("tools20x60 floor_db_ratio=%.2f (ours / the two statements alone)\n", median(pairedStatements));
        std::printf("tools20x60 time_ratio=%.2f floor_ratio=%.2f\n", median(pairedCpu), median(pairedFloor));
        if (unpainted)
            return 2;
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
