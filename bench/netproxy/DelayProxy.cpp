/*
 * Starts the delay_proxy program as a child process and reads the listening port from the first
 * line it prints. After that it talks to the program one line at a time over its standard input
 * and output. Each command waits for one answer line, and counts() parses the stats reply. If the
 * start fails, m_process stays empty and m_failure holds the reason, so later queries get no
 * answer. stop() runs on destruction.
 */
#include "DelayProxy.h"

#include <QRegularExpression>

DelayProxy::DelayProxy(int targetPort, int delayMsEachWay)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    // Never alive for more than two hours, whatever becomes of its starter.
    m_process->start(QStringLiteral(DELAY_PROXY_PROGRAM),
                     {QString::number(targetPort), QString::number(delayMsEachWay), QStringLiteral("7200")});
    if (!m_process->waitForStarted(10000)) {
        m_failure = QStringLiteral("delay_proxy did not start: ") + m_process->errorString();
        m_process.reset();
        return;
    }
    // Waits for a whole line. After ten seconds of silence, readLine returns what there is,
    // possibly nothing, and the check below fails.
    while (!m_process->canReadLine() && m_process->waitForReadyRead(10000)) {
    }
    const QByteArray line = m_process->readLine().trimmed();
    if (!line.startsWith("port ")) {
        m_failure = QStringLiteral("delay_proxy did not name its port: ") + QString::fromLocal8Bit(line)
                    + QString::fromLocal8Bit(m_process->readAllStandardError());
        stop();
        return;
    }
    // For "port 54321", mid(5) skips "port " and leaves 54321.
    m_port = line.mid(5).toInt();
}

DelayProxy::~DelayProxy()
{
    stop();
}

qint64 DelayProxy::pid() const
{
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

QString DelayProxy::databaseName(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

QByteArray DelayProxy::ask(const QByteArray& command)
{
    if (!m_process || m_process->state() != QProcess::Running)
        return {};
    m_process->write(command + '\n');
    m_process->waitForBytesWritten(5000);
    // If five seconds pass with no new bytes, this returns whatever partial line is there,
    // possibly empty.
    while (!m_process->canReadLine() && m_process->waitForReadyRead(5000)) {
    }
    return m_process->readLine().trimmed();
}

DelayProxy::Counts DelayProxy::counts()
{
    Counts counts;
    const QByteArray line = ask("stats");
    static const QRegularExpression form(QStringLiteral("^stats rt=(\\d+) up=(\\d+) down=(\\d+) connections=(\\d+)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(line));
    // An empty or differently shaped answer leaves roundTrips at -1.
    if (!match.hasMatch())
        return counts;
    counts.roundTrips = match.captured(1).toLongLong();
    counts.bytesUp = match.captured(2).toLongLong();
    counts.bytesDown = match.captured(3).toLongLong();
    counts.connections = match.captured(4).toInt();
    return counts;
}

void DelayProxy::reset()
{
    ask("reset");
}

void DelayProxy::cutAfter(int roundTrips)
{
    ask("cut " + QByteArray::number(roundTrips));
}

void DelayProxy::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate(); // SIGTERM to the proxy's own process id
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // Emptying the pointer makes later calls, including the destructor's, return at once.
    m_process.reset();
}
