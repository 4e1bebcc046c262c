#pragma once

#include <QProcess>
#include <QString>
#include <memory>

// The delaying loopback proxy (program delay_proxy) started by a test or benchmark in front of
// a server port of its own: connections to 127.0.0.1/port() reach the server with each
// direction delayed by the given time. It counts round trips (a burst from the client
// followed by the server's answer) and bytes. Stopped by its process id when this object goes.
class DelayProxy
{
public:
    DelayProxy(int targetPort, int delayMsEachWay);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // Empty when the proxy runs; otherwise why it could not be started.
    const QString& failure() const { return m_failure; }
    int port() const { return m_port; }
    qint64 pid() const;
    // The connection name of a database file through the proxy: "127.0.0.1/<port>:<path>".
    QString databaseName(const QString& path) const;

    struct Counts
    {
        qint64 roundTrips = -1;
        qint64 bytesUp = 0;
        qint64 bytesDown = 0;
        int connections = 0;
    };
    // The counts so far (roundTrips -1 when the proxy does not answer).
    Counts counts();
    void reset();
    // The proxy drops every connection and ends once `roundTrips` more round trips are counted.
    void cutAfter(int roundTrips);
    // Ends the proxy now (SIGTERM to its process id, SIGKILL when it does not end).
    void stop();

private:
    QByteArray ask(const QByteArray& command);

    QString m_failure;
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
};
