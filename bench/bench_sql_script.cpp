// Times a script of 20,000 INSERT statements with one COMMIT at the end, run by isql-fb
// and by ScriptRunner, each on a fresh database with the same table. The last line of
// the output is "sqlscript time_ratio=<ours/isql>".

#include "db/FbConnection.h"
#include "db/FbError.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"
#include "script/ScriptRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Builds one script of 20,000 numbered INSERTs plus a COMMIT and writes it to a temporary
// directory. Each round then creates two fresh databases with the same table. It runs the script
// into one with the isql-fb process and into the other in-process with ScriptRunner, and checks
// that both hold every row. It keeps the lowest time of each side. Any FbError thrown by the
// database helpers is caught once in main.
constexpr int statementCount = 20000;
constexpr int rounds = 3;
const char* tableDdl = "create table BENCH (ID integer not null primary key, NAME varchar(40), AMOUNT double precision)";

// Returns the connection unattached; callers choose create() for a new file or open() for an
// existing one.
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

int rowCount(const QString& path)
{
    auto conn = connection(path);
    conn->open();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    FbStatement st(tr, QStringLiteral("select count(*) from BENCH"));
    st.execute();
    // Yields -1 when the count query returns no row, which main then reports as a row-count
    // mismatch.
    const int n = st.fetch() ? st.integer(0) : -1;
    st.close();
    tr.commit();
    conn->close();
    return n;
}

QByteArray makeScript()
{
    QByteArray script;
    // About 80 bytes per statement, enough for the longest line so the array is not regrown in the
    // loop.
    script.reserve(statementCount * 80);
    for (int i = 1; i <= statementCount; ++i)
        script += QStringLiteral("INSERT INTO BENCH (ID, NAME, AMOUNT) VALUES (%1, 'name; %1', %2);\n")
                      .arg(i)
                      .arg(i * 0.25)
                      .toLatin1();
    script += "COMMIT;\n";
    return script;
}

// isql-fb: start-up, attachment, the script, exit. Milliseconds, or -1 on failure.
double timeIsql(const QString& scriptPath, const QString& database)
{
    QElapsedTimer timer;
    timer.start();
    QProcess isql;
    // isql's errors appear on this process's stderr; only its stdout is kept for the failure
    // message below.
    isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    isql.start(QStringLiteral(ISQL_FB), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                         QStringLiteral("-i"), scriptPath, database});
    // Waits without a time limit. A crash, a nonzero exit code or a failed start all count as
    // failure.
    if (!isql.waitForFinished(-1) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardOutput().constData());
        return -1;
    }
    // Nanoseconds to fractional milliseconds, so short runs keep their decimals.
    return timer.nsecsElapsed() / 1e6;
}

// Ours: attachment, reading and running the file, commit, detach.
double timeOurs(const QString& scriptPath, const QString& database)
{
    QElapsedTimer timer;
    timer.start();
    auto conn = connection(database);
    conn->open();
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    int progressCalls = 0;
    ScriptRunner runner(tr);
    // The timed run includes calling this callback for every progress report the runner makes.
    runner.setProgress([&progressCalls](int, int) { ++progressCalls; });
    const ScriptResult result = runner.runFile(scriptPath);
    // On failure it returns before commit, with no time recorded.
    if (!result.ok) {
        std::fprintf(stderr, "ScriptRunner failed: %s\n", qPrintable(result.message()));
        return -1;
    }
    tr.commit();
    conn->close();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    // Start values far above any real time, so the first round's times always become the minimum.
    double oursMs = 1e12;
    try {
        for (int round = 0; round < rounds; ++round) {
            const QString isqlDb = dir.filePath(QStringLiteral("isql_%1.fdb").arg(round));
            const QString oursDb = dir.filePath(QStringLiteral("ours_%1.fdb").arg(round));
            createDatabase(isqlDb);
            createDatabase(oursDb);
            // Within each round isql runs first and ScriptRunner second, both on databases made
            // just before.
            const double isql = timeIsql(scriptPath, isqlDb);
            const double ours = timeOurs(scriptPath, oursDb);
            if (isql < 0 || ours < 0)
                return 1;
            const int isqlRows = rowCount(isqlDb);
            const int oursRows = rowCount(oursDb);
            // A run that skipped or split statements wrongly shows up here even if both programs
            // reported success.
            if (isqlRows != statementCount || oursRows != statementCount) {
                std::fprintf(stderr, "row counts differ: isql %d, ours %d, expected %d\n", isqlRows, oursRows,
                             statementCount);
                return 1;
            }
            std::printf("round %d: isql_ms=%.1f ours_ms=%.1f\n", round + 1, isql, ours);
            isqlMs = std::min(isqlMs, isql);
            oursMs = std::min(oursMs, ours);
        }
        std::printf("statements=%d best isql_ms=%.1f ours_ms=%.1f\n", statementCount, isqlMs, oursMs);
        // Below 1 means ScriptRunner was faster. Best times of 900 ms ours and 1200 ms isql print
        // 0.750.
        std::printf("sqlscript time_ratio=%.3f\n", oursMs / isqlMs);
    } catch (const FbError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
