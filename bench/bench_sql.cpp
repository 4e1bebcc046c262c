// Timings of the SQL browser against isql-fb, each on fresh databases:
// - grid: a table of 200,000 rows selected in the real browser window (offscreen), against
//   isql-fb printing the whole result: until the grid has painted its first rows, and until
//   the whole result is in the grid (scrolling to the end); with the memory the whole result
//   takes against the bytes of its values (measured on a second run of the query, once the
//   engine's page cache holds the table), and the time from Execute until a filter typed
//   before has seen the whole result.
// - script: 20,000 INSERT statements with one COMMIT at the end, run by ScriptRunner and
//   by isql-fb.
// The last two lines are "sqlscript time_ratio=<ours/isql>" and
// "sqlgrid first_rows_ratio=<ours/isql> all_rows_ratio=<ours/isql>".

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "BenchTiming.h"
#include "CpuStopwatch.h"
#include "EngineFloor.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "base/PrintingPrompt.h"
#include "base/ProgramSettings.h"
#include "station/TDBModule.h"
#include "script/LazyQueryModel.h"
#include "script/ScriptRunner.h"
#include "script/ui/TfrmBrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

using namespace BenchTiming;

namespace {

constexpr int statementCount = 20000;
constexpr int gridRows = 200000;
constexpr int rounds = 3;
constexpr int scriptRounds = 5;
const char* tableDdl = "create table BENCH (ID integer not null primary key, NAME varchar(40), AMOUNT double precision)";

std::unique_ptr<FbConnection> connection(const QString& path)
{
    auto conn = std::make_unique<FbConnection>();
    conn->setDatabaseName(path);
    conn->setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    return conn;
}

void createDatabase(const QString& path)
{
    auto conn = connection(path);
    conn->create();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    FbStatement(tr, QString::fromLatin1(tableDdl)).execute();
    tr.commit();
    conn->close();
}

// The first column of the one row of `sql` on the database at `path`; -1 without a row.
qint64 scalarOf(const QString& path, const char* sql)
{
    auto conn = connection(path);
    conn->open();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    FbStatement st(tr, QString::fromLatin1(sql));
    st.execute();
    const qint64 value = st.fetch() ? st.int64(0) : -1;
    st.close();
    tr.commit();
    conn->close();
    return value;
}

int rowCount(const QString& path)
{
    return int(scalarOf(path, "select count(*) from BENCH"));
}

QByteArray makeScript()
{
    QByteArray script;
    script.reserve(statementCount * 80);
    for (int i = 1; i <= statementCount; ++i)
        script += QStringLiteral("INSERT INTO BENCH (ID, NAME, AMOUNT) VALUES (%1, 'name; %1', %2);\n")
                      .arg(i)
                      .arg(i * 0.25)
                      .toLatin1();
    script += "COMMIT;\n";
    return script;
}

// Ours: attachment, reading and running the file, commit, detach. `cpuMs` gets the processor
// time of this thread (the embedded engine runs the statements on it).
double timeOurs(const QString& scriptPath, const QString& database, double& cpuMs)
{
    CpuStopwatch timer;
    auto conn = connection(database);
    conn->open();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    int progressCalls = 0;
    ScriptRunner runner(tr);
    runner.setProgress([&progressCalls](int, int) { ++progressCalls; });
    const ScriptResult result = runner.runFile(scriptPath);
    if (!result.ok) {
        std::fprintf(stderr, "ScriptRunner failed: %s\n", qPrintable(result.message()));
        return -1;
    }
    tr.commit();
    conn->close();
    cpuMs = timer.cpuMs();
    return timer.wallMs();
}

// The floor of the script: the same attachment, file read and commit, each statement's text
// run as it stands through the engine's interface (no splitter beyond the line ends this
// script has, no checks, no progress).
double timeFloorTexts(const QString& scriptPath, const QString& database, double& cpuMs)
{
    CpuStopwatch timer;
    auto conn = connection(database);
    conn->open();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray script = file.readAll();
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = script.indexOf(";\n", from);
        if (end < 0)
            break;
        const QByteArray statement = script.mid(from, end - from);
        from = end + 2;
        if (statement == "COMMIT")
            break;
        floorExecute(tr, statement);
    }
    tr.commit();
    conn->close();
    cpuMs = timer.cpuMs();
    return timer.wallMs();
}

// Below the floor, for comparison: one INSERT prepared once and run 20,000 times with
// parameters (a program that is handed texts cannot do this without rewriting them).
double timePreparedInsert(const QString& database)
{
    QElapsedTimer timer;
    timer.start();
    auto conn = connection(database);
    conn->open();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    {
        FloorStatement insert(tr, "INSERT INTO BENCH (ID, NAME, AMOUNT) VALUES (?, ?, ?)");
        for (int i = 1; i <= statementCount; ++i)
            insert.run({i, QByteArray("name; ") + QByteArray::number(i), i * 0.25});
    }
    tr.commit();
    conn->close();
    return timer.nsecsElapsed() / 1e6;
}

// ------------------------------------------------------------------------------ grid

const char* gridDdl = "create table GRID (ID integer not null primary key, NAME varchar(40), "
                      "AMOUNT double precision, CREATED timestamp, QUANTITY numeric(9, 2), NOTE varchar(80))";
const char* gridQuery = "select ID, NAME, AMOUNT, CREATED, QUANTITY, NOTE from GRID";

// The digits 0..9 joined five times, doubled: 200,000 rows in one statement.
const char* gridFill =
    "insert into GRID (ID, NAME, AMOUNT, CREATED, QUANTITY, NOTE) "
    "with recursive D (I) as (select 0 from RDB$DATABASE union all select I + 1 from D where I < 9), "
    "H (I) as (select 0 from RDB$DATABASE union all select 1 from RDB$DATABASE) "
    "select N + 1, 'name ' || N, N * 0.25, cast('2024-01-01 00:00:00' as timestamp) + N / 1440.0, "
    "mod(N, 1000) / 4.0, 'a note of row ' || N || ' with some more text' from ("
    "select cast(H.I * 100000 + A.I * 10000 + B.I * 1000 + C.I * 100 + E.I * 10 + F.I as integer) as N "
    "from H cross join D A cross join D B cross join D C cross join D E cross join D F)";

void createGridDatabase(const QString& path)
{
    auto conn = connection(path);
    conn->create();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    FbStatement(tr, QString::fromLatin1(gridDdl)).execute();
    tr.commitRetaining();
    FbStatement(tr, QString::fromLatin1(gridFill)).execute();
    tr.commit();
    conn->close();
}

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The bytes of the values of the grid query: integers and NUMERIC(9,2) at 4 bytes, doubles
// and timestamps at 8, texts at their length.
qint64 gridValueBytes(const QString& path)
{
    return scalarOf(path, "select count(*) * (4 + 8 + 8 + 4) + sum(octet_length(NAME)) + sum(octet_length(NOTE)) "
                          "from GRID");
}

struct GridRun
{
    double attachMs = -1;     // attachment and start of the main transaction
    double firstRowsMs = -1;  // "Execute" until the grid has painted its first rows
    int rowsAtFirstPaint = 0;
    long rssBeforeKb = 0;
    long rssFirstRowsKb = 0;
    long rssAllKb = 0;
    // The whole result a second time, with the engine's page cache already filled by the
    // first: the process grows by what the result takes in the window.
    long rssClearedKb = 0;
    long rssAgainKb = 0;
    double allRowsMs = -1;    // "Execute" until every row is in the grid (scrolling to the end)
    int allRows = 0;
    qint64 packedBytes = 0;   // what the model's row store took for the whole result
    double filterMs = -1;     // "Execute" with a filter that matches no row, until every row is fetched and filtered
};

// The real browser window on its own session: attach, type the query, press Execute,
// wait for the first paint of the grid; then scroll to the end.
GridRun timeBrowser(const QString& database)
{
    GridRun run;
    PrintingPrompt prompt;
    ProgramSettings settings;
    TDBModule db(settings, QString(), prompt);
    FbConnection& conn = db.dbGraficInterface();
    conn.setDatabaseName(database);
    conn.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    QElapsedTimer attach;
    attach.start();
    conn.open();
    db.taGraficInterface().start();
    run.attachMs = attach.nsecsElapsed() / 1e6;

    TfrmBrowser browser(prompt, &db);
    browser.show();
    browser.findChild<QPlainTextEdit*>(QStringLiteral("memoSQL"))->setPlainText(QString::fromLatin1(gridQuery));
    QApplication::processEvents();
    auto* grid = browser.findChild<QTableView*>(QStringLiteral("gridResult"));
    malloc_trim(0); // the rows of an earlier round go back to the system
    run.rssBeforeKb = rssKb();

    QElapsedTimer timer;
    timer.start();
    browser.btnExecuteClick();
    QApplication::processEvents();
    grid->viewport()->grab(); // the first paint of the rows
    run.firstRowsMs = timer.nsecsElapsed() / 1e6;
    run.rowsAtFirstPaint = browser.model().rowCount();
    run.rssFirstRowsKb = rssKb();

    while (browser.model().canFetchMore(QModelIndex())) {
        grid->scrollToBottom();
        QApplication::processEvents();
    }
    grid->viewport()->grab(); // the last rows painted
    run.allRowsMs = timer.nsecsElapsed() / 1e6;
    run.allRows = browser.model().rowCount();
    run.rssAllKb = rssKb();
    run.packedBytes = browser.model().rows().allocatedBytes();

    // A filter typed before Execute: the window fetches and filters the whole result.
    auto* filter = browser.findChild<QLineEdit*>(QStringLiteral("edFilter"));
    filter->setText(QStringLiteral("no row holds this"));
    QApplication::processEvents();
    timer.restart();
    browser.btnExecuteClick();
    while (!browser.model().allFetched())
        QApplication::processEvents();
    grid->viewport()->grab();
    run.filterMs = timer.nsecsElapsed() / 1e6;
    if (grid->model()->rowCount() != 0 || browser.model().rowCount() != gridRows)
        run.filterMs = -1;
    filter->clear();

    browser.model().clear();
    QApplication::processEvents();
    malloc_trim(0);
    run.rssClearedKb = rssKb();
    browser.btnExecuteClick();
    while (browser.model().canFetchMore(QModelIndex())) {
        grid->scrollToBottom();
        QApplication::processEvents();
    }
    run.rssAgainKb = rssKb();
    if (browser.model().rowCount() != gridRows)
        run.rssAgainKb = -1;

    if (prompt.errorCount() > 0)
        run.firstRowsMs = -1;
    browser.hide();
    return run;
}

// The floor of the first rows: on an attachment made before (like the window's), the query
// prepared, executed and the rows the grid showed at its first paint fetched raw, then
// their values drawn as plain text in one paint of an image the size of the grid.
double timeFloorFirstRows(const QString& database, int rows, const QSize& area)
{
    auto conn = connection(database);
    conn->open();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    QElapsedTimer timer;
    timer.start();
    QStringList texts;
    {
        FbStatement query(tr, QString::fromLatin1(gridQuery));
        query.execute();
        for (int r = 0; r < rows && query.fetch(); ++r) {
            QString line;
            for (int c = 0; c < query.columnCount(); ++c)
                line += query.text(c) + QLatin1Char(' ');
            texts << line;
        }
    }
    QImage image(area, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        const int lineHeight = painter.fontMetrics().height();
        for (int r = 0; r < texts.size(); ++r)
            painter.drawText(2, (r + 1) * lineHeight, texts.at(r));
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    tr.commit();
    conn->close();
    return image.isNull() ? -1 : ms;
}

bool benchGrid(const QTemporaryDir& dir, double& firstRatio, double& allRatio, double& firstFloorRatio)
{
    const QString database = dir.filePath(QStringLiteral("grid.fdb"));
    QElapsedTimer fill;
    fill.start();
    createGridDatabase(database);
    std::printf("grid: %d rows created in %.0f ms\n", gridRows, fill.nsecsElapsed() / 1e6);
    const qint64 valueBytes = gridValueBytes(database);
    const QString queryPath = dir.filePath(QStringLiteral("q.sql"));
    QFile queryFile(queryPath);
    if (!queryFile.open(QIODevice::WriteOnly) || queryFile.write(gridQuery) < 0 || queryFile.write(";\n") < 0)
        return false;
    queryFile.close();

    // The embedded engine locks the file for one process: isql and the window take turns.
    double isqlMs = 1e12;
    GridRun bestFirst;
    GridRun bestAll;
    double floorMs = 1e12;
    bestFirst.firstRowsMs = bestAll.allRowsMs = 1e12;
    double worstMemoryRatio = 0;
    for (int round = 0; round < rounds; ++round) {
        const double isql = timedRun(QStringLiteral(ISQL_FB), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                             QStringLiteral("-i"), queryPath, database});
        const GridRun ours = timeBrowser(database);
        if (isql < 0 || ours.firstRowsMs < 0 || ours.filterMs < 0)
            return false;
        const double floor = timeFloorFirstRows(database, std::max(1, ours.rowsAtFirstPaint), QSize(1000, 600));
        if (floor < 0)
            return false;
        floorMs = std::min(floorMs, floor);
        if (ours.allRows != gridRows) {
            std::fprintf(stderr, "the grid fetched %d rows, expected %d\n", ours.allRows, gridRows);
            return false;
        }
        if (ours.rssAgainKb < 0)
            return false;
        const double memoryRatio = (ours.rssAgainKb - ours.rssClearedKb) * 1024.0 / double(valueBytes);
        worstMemoryRatio = std::max(worstMemoryRatio, memoryRatio);
        std::printf("grid round %d: floor_first_rows_ms=%.2f ", round + 1, floor);
        std::printf("isql_ms=%.1f attach_ms=%.1f first_rows_ms=%.1f rows_at_first_paint=%d "
                    "all_rows_ms=%.1f filter_ms=%.1f rss_kb before=%ld first_rows=%ld all_rows=%ld "
                    "cleared=%ld all_rows_again=%ld memory_ratio=%.2f\n",
                    isql, ours.attachMs, ours.firstRowsMs, ours.rowsAtFirstPaint, ours.allRowsMs,
                    ours.filterMs, ours.rssBeforeKb, ours.rssFirstRowsKb, ours.rssAllKb, ours.rssClearedKb,
                    ours.rssAgainKb, memoryRatio);
        isqlMs = std::min(isqlMs, isql);
        if (ours.firstRowsMs < bestFirst.firstRowsMs)
            bestFirst = ours;
        if (ours.allRowsMs < bestAll.allRowsMs)
            bestAll = ours;
    }
    std::printf("grid: rows=%d best isql_ms=%.1f first_rows_ms=%.1f (with attachment %.1f) "
                "rows_at_first_paint=%d all_rows_ms=%.1f filter_ms=%.1f\n",
                gridRows, isqlMs, bestFirst.firstRowsMs, bestFirst.firstRowsMs + bestFirst.attachMs,
                bestFirst.rowsAtFirstPaint, bestAll.allRowsMs, bestAll.filterMs);
    std::printf("grid memory: value_bytes=%lld row_store_bytes=%lld (%.2f) rss_growth_first_pass_bytes=%lld "
                "(with the engine's page cache) worst memory_ratio=%.2f (second pass, engine cache filled)\n",
                static_cast<long long>(valueBytes), static_cast<long long>(bestAll.packedBytes),
                double(bestAll.packedBytes) / double(valueBytes),
                static_cast<long long>(bestAll.rssAllKb - bestAll.rssBeforeKb) * 1024, worstMemoryRatio);
    std::printf("grid floor: first rows fetched raw and drawn once, best %.2f ms\n", floorMs);
    firstFloorRatio = bestFirst.firstRowsMs / floorMs;
    firstRatio = bestFirst.firstRowsMs / isqlMs;
    allRatio = bestAll.allRowsMs / isqlMs;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 1;
    }
    const QString scriptPath = dir.filePath(QStringLiteral("inserts.sql"));
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(makeScript()) < 0) {
        std::fprintf(stderr, "cannot write the script\n");
        return 1;
    }
    scriptFile.close();

    // The machine is shared: each side runs several times on fresh databases, alternating,
    // and the best time of each counts.
    double isqlMs = 1e12;
    double oursMs = 1e12;
    double firstRowsRatio = 0;
    double allRowsRatio = 0;
    double firstRowsFloorRatio = 0;
    double floorMs = 1e12;
    double preparedMs = 1e12;
    std::vector<double> oursCpu, floorCpu;
    std::vector<double> roundRatios; // ours / floor of each round
    // "--script": the script part alone (for a profiler).
    const bool scriptOnly = app.arguments().contains(QStringLiteral("--script"));
    try {
        if (!scriptOnly && !benchGrid(dir, firstRowsRatio, allRowsRatio, firstRowsFloorRatio))
            return 1;
        for (int round = 0; round < scriptRounds; ++round) {
            const QString isqlDb = dir.filePath(QStringLiteral("isql_%1.fdb").arg(round));
            const QString oursDb = dir.filePath(QStringLiteral("ours_%1.fdb").arg(round));
            const QString floorDb = dir.filePath(QStringLiteral("floor_%1.fdb").arg(round));
            const QString preparedDb = dir.filePath(QStringLiteral("prepared_%1.fdb").arg(round));
            createDatabase(isqlDb);
            createDatabase(oursDb);
            createDatabase(floorDb);
            createDatabase(preparedDb);
            const double isql = timedRun(QStringLiteral(ISQL_FB), {QStringLiteral("-q"), QStringLiteral("-user"),
                                                                 QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptPath, isqlDb});
            // Ours and the floor take turns at going first: the second finds the disk busier
            // with the first one's pages.
            double oursCpuMs = 0, floorCpuMs = 0, ours = 0, floor = 0;
            if (round % 2 == 0) {
                ours = timeOurs(scriptPath, oursDb, oursCpuMs);
                floor = timeFloorTexts(scriptPath, floorDb, floorCpuMs);
            } else {
                floor = timeFloorTexts(scriptPath, floorDb, floorCpuMs);
                ours = timeOurs(scriptPath, oursDb, oursCpuMs);
            }
            roundRatios.push_back(ours / floor);
            oursCpu.push_back(oursCpuMs);
            floorCpu.push_back(floorCpuMs);
            const double prepared = timePreparedInsert(preparedDb);
            if (isql < 0 || ours < 0 || floor < 0)
                return 1;
            const int isqlRows = rowCount(isqlDb);
            const int oursRows = rowCount(oursDb);
            if (isqlRows != statementCount || oursRows != statementCount || rowCount(floorDb) != statementCount
                || rowCount(preparedDb) != statementCount) {
                std::fprintf(stderr, "row counts differ: isql %d, ours %d, expected %d\n", isqlRows, oursRows,
                             statementCount);
                return 1;
            }
            std::printf("round %d: isql_ms=%.1f ours_ms=%.1f floor_texts_ms=%.1f prepared_insert_ms=%.1f "
                        "ours_cpu_ms=%.1f floor_texts_cpu_ms=%.1f\n",
                        round + 1, isql, ours, floor, prepared, oursCpuMs, floorCpuMs);
            floorMs = std::min(floorMs, floor);
            preparedMs = std::min(preparedMs, prepared);
            isqlMs = std::min(isqlMs, isql);
            oursMs = std::min(oursMs, ours);
        }
        std::printf("statements=%d best isql_ms=%.1f ours_ms=%.1f\n", statementCount, isqlMs, oursMs);
        std::printf("floor: the same texts through the engine's interface %.1f ms; one prepared INSERT %.1f ms "
                    "(ours / prepared %.2f)\n", floorMs, preparedMs, oursMs / preparedMs);
        // Processor time: the wall clock of a script waits mostly for the disk on a shared machine.
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        // floor_ratio: the median of the rounds' own ratios (each round's two runs side by side).
        std::printf("sqlscript time_ratio=%.3f floor_ratio=%.3f best_floor_ratio=%.3f cpu_floor_ratio=%.3f\n",
                    oursMs / isqlMs, median(roundRatios), oursMs / floorMs, median(oursCpu) / median(floorCpu));
        std::printf("sqlgrid first_rows_ratio=%.4f all_rows_ratio=%.3f floor_ratio=%.3f\n", firstRowsRatio, allRowsRatio,
                    firstRowsFloorRatio);
    } catch (const FbError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
