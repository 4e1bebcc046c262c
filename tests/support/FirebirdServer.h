#pragma once

#include <QProcess>
#include <QString>
#include <memory>

// The Firebird server of the machine (package firebird3.0-server), started by a test on
// 127.0.0.1:3050 as the `firebird` user with a lock directory of its own, its SYSDBA
// password set first, and stopped when this object goes.
class FirebirdServer
{
public:
    explicit FirebirdServer(const QString& sysdbaPassword);
    ~FirebirdServer();

    // Empty when the server runs; otherwise why it could not be started.
    const QString& failure() const { return m_failure; }
    // Hands a database file to the server's user.
    static bool giveToServer(const QString& path);

private:
    bool runAsFirebird(const QString& program, const QStringList& arguments, const QByteArray& input);
    static bool portOpen();

    QString m_failure;
    QString m_lockDir;
    std::unique_ptr<QProcess> m_server;
};
