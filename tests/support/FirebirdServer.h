#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A Firebird server of the test's own, for tests of the server path: the machine's server
// program (package firebird3.0-server) started as the `firebird` user from a root folder of
// its own (links to the system's Firebird folder, its own firebird.conf with a free port on
// 127.0.0.1, its own copy of the security database with the SYSDBA password set, its own
// lock folder) and stopped by its process id when this object goes. Nothing else on the
// machine is touched: a server that already runs keeps running and keeps its port.
class FirebirdServer
{
public:
    // `settings`: further lines of the server's firebird.conf (ServerMode, DefaultDbCachePages ...).
    explicit FirebirdServer(const QString& sysdbaPassword, const QByteArray& settings = {});
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Empty when the server runs; otherwise why it could not be started.
    const QString& failure() const { return m_failure; }
    int port() const { return m_port; }
    // The connection name of a database file through this server: "127.0.0.1/<port>:<path>".
    QString databaseName(const QString& path) const;
    // The process id of the server (0 when it does not run).
    qint64 pid() const;

    // Hands a database file (and its folder) to the server's user.
    static bool giveToServer(const QString& path);
    // A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
    static int freePort();

private:
    bool prepareRoot(const QString& sysdbaPassword, const QByteArray& settings);
    bool runAsFirebird(const QString& program, const QStringList& arguments, const QByteArray& input);
    QProcessEnvironment environment() const;
    bool listening() const;

    QString m_failure;
    int m_port = 0;
    QTemporaryDir m_home; // the root folder, the lock folder and the security database
    QString m_root;
    QString m_lockDir;
    std::unique_ptr<QProcess> m_server;
};
