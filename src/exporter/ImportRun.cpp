/*
 * Starts the import program as a child process owned by an ImportRun and turns its end into one
 * finished() signal carrying the outcome text built from the exit code and the captured output.
 * The run holds the QProcess until ended() hands it to deleteLater or release() detaches it; after
 * either, neither the signal nor the destructor touches it.
 */
#include "exporter/ImportRun.h"

#include "exporter/ImportCommandLine.h"

#include <QFileInfo>
#include <QProcess>

#include <cerrno>

ImportRun::ImportRun(const QString& mode, QObject* parent)
    : QObject(parent), m_mode(mode)
{
}

ImportRun::~ImportRun()
{
    // A program still running when its watcher goes is left to finish, not killed.
    release();
}

ImportRun* ImportRun::start(const QString& programDir, const QString& mode, const QString& databaseName, int& error,
                            QObject* parent)
{
    const QString program = ImportCommandLine::programPath(programDir);
    const QFileInfo file(program);
    error = 0;
    // A missing file and a file that cannot be executed are told apart before starting, so the
    // caller can name the reason.
    if (!file.exists()) {
        error = ENOENT;
        return nullptr;
    }
    if (!file.isFile() || !file.isExecutable()) {
        error = EACCES;
        return nullptr;
    }
    auto* run = new ImportRun(mode, parent);
    run->m_process = new QProcess(run);
    run->m_process->setProgram(program);
    run->m_process->setArguments({ImportCommandLine::argument(mode, databaseName)});
    run->m_process->setStandardInputFile(QProcess::nullDevice());
    connect(run->m_process, &QProcess::finished, run, &ImportRun::ended);
    run->m_process->start();
    // A start not confirmed within 10 seconds counts as failed, and the run is deleted through its
    // destructor's release().
    if (!run->m_process->waitForStarted(10000)) {
        error = -1;
        delete run;
        return nullptr;
    }
    return run;
}

bool ImportRun::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void ImportRun::release()
{
    if (!m_process)
        return;
    // Disconnecting first keeps ended() from being called for a process this object no longer
    // watches.
    m_process->disconnect(this);
    if (m_process->state() == QProcess::NotRunning) {
        delete m_process;
    } else {
        // Destroying the process object would end the program: it is left to the system,
        // which takes the program over when this process ends.
        m_process->setParent(nullptr);
    }
    m_process = nullptr;
}

void ImportRun::ended()
{
    QProcess* process = m_process;
    if (!process)
        return;
    // A crash is passed on as exit code -1; output and errors are read before the process is
    // scheduled for deletion.
    const bool crashed = process->exitStatus() != QProcess::NormalExit;
    const int exitCode = crashed ? -1 : process->exitCode();
    const QString output = QString::fromLocal8Bit(process->readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(process->readAllStandardError());
    // m_process is cleared before the signal, so isRunning() answers false and release() does
    // nothing for slots that react to finished().
    m_process = nullptr;
    process->deleteLater();
    emit finished(exitCode == 0, ImportCommandLine::outcome(m_mode, exitCode, output, errors));
}
