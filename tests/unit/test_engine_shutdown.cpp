// The end of a process with database work in flight: attachments open, a change pending,
// a cursor half read, and another process working on the same file. Each program ends the
// engine itself before it exits (EngineShutdown); none may stay in its exit handler.
#include "SessionFixture.h"

#include "exporter/ImportCommandLine.h"
#include "support/DatabaseDump.h"
#include "support/ImportProgramDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Generous for a loaded machine; an orderly end takes well under a second.
constexpr int exitBoundMs = 30000;

struct Ended
{
    bool inTime = false;
    int exitCode = -1;
    QString said;
};

// Waits for `process` to end within the bound; kills it (by its own handle) when it does not.
Ended waitForEnd(QProcess& process)
{
    Ended ended;
    ended.inTime = process.waitForFinished(exitBoundMs);
    if (!ended.inTime) {
        process.kill();
        process.waitForFinished(5000);
    }
    ended.said = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    if (ended.inTime && process.exitStatus() == QProcess::NormalExit)
        ended.exitCode = process.exitCode();
    return ended;
}

// exit_probe is built beside the other probes.
QString exitProbe()
{
    return QFileInfo(QStringLiteral(INSTANCE_PROBE)).dir().filePath(QStringLiteral("exit_probe"));
}

bool startProbe(QProcess& process, const QString& mode, const QString& database)
{
    process.start(exitProbe(), {mode, database});
    if (!process.waitForStarted(30000))
        return false;
    // Its work is under way once it says so.
    while (!process.canReadLine())
        if (!process.waitForReadyRead(exitBoundMs))
            return false;
    return process.readLine().trimmed() == "working";
}

// Whether the change the probe left pending was kept.
bool keptThePendingChange(const QString& database)
{
    return !dumpDatabase(database).value(QStringLiteral("FT_FAMILIES")).filter(QStringLiteral("in flight")).isEmpty();
}

} // namespace

class EngineShutdownTest : public SessionTest
{
};

// Ended with attachments open (the shutdown ends them, the objects go after it) and ended
// after closing them: both within the bound, every time, and the pending change is not
// kept.
TEST_F(EngineShutdownTest, AProcessWithWorkInFlightEndsInTimeAndKeepsNothingPending)
{
    const QString database = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("station.fdb"));
    for (const QString mode : {QStringLiteral("abandon"), QStringLiteral("close")}) {
        for (int run = 1; run <= 5; ++run) {
            QProcess probe;
            ASSERT_TRUE(startProbe(probe, mode, database)) << mode.toStdString() << " run " << run;
            QElapsedTimer timer;
            timer.start();
            const Ended ended = waitForEnd(probe);
            EXPECT_TRUE(ended.inTime) << mode.toStdString() << " run " << run << " still running after "
                                      << exitBoundMs << " ms: " << ended.said.toStdString();
            EXPECT_EQ(ended.exitCode, 0) << mode.toStdString() << ": " << ended.said.toStdString();
            EXPECT_TRUE(ended.said.contains(QStringLiteral("ending"))) << ended.said.toStdString();
        }
    }
    EXPECT_FALSE(keptThePendingChange(database));
}

// The import program exports a database while another process has a change pending and a
// cursor open on it; both end within the bound, the export holds the committed state.
TEST_F(EngineShutdownTest, TheImportProgramEndsInTimeWhileAnotherProcessWorksOnTheDatabase)
{
    ImportProgramDir program;
    ASSERT_TRUE(program.isValid());
    const QString database = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("line1.fdb"));
    ASSERT_TRUE(open(database));
    ASSERT_TRUE(db->SaveChanges()); // the export wants a saved station
    db->closeConnection();
    QProcess holder;
    ASSERT_TRUE(startProbe(holder, QStringLiteral("hold"), database));

    QProcess exporter;
    exporter.start(program.program(), {ImportCommandLine::argument(ImportCommandLine::importMode, database)});
    ASSERT_TRUE(exporter.waitForStarted(30000));
    const Ended exported = waitForEnd(exporter);
    EXPECT_TRUE(exported.inTime) << exported.said.toStdString();
    EXPECT_EQ(exported.exitCode, 0) << exported.said.toStdString();

    holder.write("end\n");
    holder.closeWriteChannel();
    const Ended held = waitForEnd(holder);
    EXPECT_TRUE(held.inTime) << held.said.toStdString();
    EXPECT_EQ(held.exitCode, 0) << held.said.toStdString();
    EXPECT_FALSE(keptThePendingChange(database));
}

// A logout or `kill` ends the editor in order while it has a database open: the process goes
// (the client library would otherwise shut the engine down itself and leave the window on
// screen with a dead connection), with the exit code of a normal end; the database is whole
// and the single-instance lock is free for the next start.
TEST_F(EngineShutdownTest, TheEditorEndsInOrderOnATerminationSignalWithADatabaseOpen)
{
    const QString database = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("station.fdb"));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess editor;
        editor.setProcessEnvironment(environment);
        editor.start(QStringLiteral(TERMINATION_PROBE), {database});
        ASSERT_TRUE(editor.waitForStarted(30000));
        while (!editor.canReadLine())
            ASSERT_TRUE(editor.waitForReadyRead(exitBoundMs)) << editor.readAllStandardError().toStdString();
        ASSERT_EQ(editor.readLine().trimmed(), "working");
        ASSERT_EQ(::kill(static_cast<pid_t>(editor.processId()), signal), 0);
        const Ended ended = waitForEnd(editor);
        EXPECT_TRUE(ended.inTime) << "the editor stayed after the signal: " << ended.said.toStdString();
        EXPECT_EQ(ended.exitCode, 0) << ended.said.toStdString();
        QLockFile lock(QDir(runtime.path()).filePath(QStringLiteral("Velqon_Mutex")));
        EXPECT_TRUE(lock.tryLock(0)) << "the single-instance lock was left held";
    }
    ASSERT_TRUE(open(database)) << "the database is whole after the ends";
}
