#include "FirebirdServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const serverProgram = "/usr/sbin/firebird";
const char* const securityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";

bool chownToFirebird(const QString& path)
{
    const passwd* pw = getpwnam("firebird");
    if (!pw)
        return false;
    return ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

QProcessEnvironment serverEnvironment(const QString& lockDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockDir);
    // The server runs with the installed configuration, not the programs' Classic one.
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

} // namespace

FirebirdServer::FirebirdServer(const QString& sysdbaPassword)
{
    if (!QFileInfo::exists(QString::fromLatin1(serverProgram)) || !getpwnam("firebird")) {
        m_failure = QStringLiteral("the firebird3.0-server package is not installed");
        return;
    }
    if (geteuid() != 0) {
        m_failure = QStringLiteral("starting the server as the firebird user needs root");
        return;
    }
    if (portOpen()) {
        m_failure = QStringLiteral("another server already listens on 127.0.0.1:3050");
        return;
    }
    m_lockDir = QDir::temp().filePath(QStringLiteral("oge-fbserver-lock-%1").arg(getpid()));
    QDir().mkpath(m_lockDir);
    chownToFirebird(m_lockDir);

    // The password is set in the security database before the server holds it.
    const QByteArray statement = "ALTER USER SYSDBA PASSWORD '" + sysdbaPassword.toUtf8() + "';\n";
    if (!runAsFirebird(QStringLiteral("isql-fb"),
                       {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                        QString::fromLatin1(securityDatabase)},
                       statement)) {
        m_failure = QStringLiteral("the SYSDBA password could not be set");
        return;
    }

    m_server = std::make_unique<QProcess>();
    m_server->setProcessEnvironment(serverEnvironment(m_lockDir));
    m_server->setWorkingDirectory(m_lockDir);
    m_server->start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=firebird"), QStringLiteral("--regid=firebird"),
                                                QStringLiteral("--init-groups"), QString::fromLatin1(serverProgram)});
    if (!m_server->waitForStarted(10000)) {
        m_failure = QStringLiteral("the server did not start: ") + m_server->errorString();
        m_server.reset();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    while (!portOpen()) {
        if (timer.elapsed() > 15000 || m_server->state() == QProcess::NotRunning) {
            m_failure = QStringLiteral("the server does not listen on 127.0.0.1:3050: ")
                + QString::fromLocal8Bit(m_server->readAllStandardError());
            return;
        }
        QThread::msleep(100);
    }
}

FirebirdServer::~FirebirdServer()
{
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(10000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    if (!m_lockDir.isEmpty())
        QDir(m_lockDir).removeRecursively();
}

bool FirebirdServer::giveToServer(const QString& path)
{
    return chownToFirebird(path) && chownToFirebird(QFileInfo(path).absolutePath());
}

bool FirebirdServer::runAsFirebird(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess p;
    p.setProcessEnvironment(serverEnvironment(m_lockDir));
    p.setWorkingDirectory(m_lockDir);
    p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=firebird"), QStringLiteral("--regid=firebird"),
                                                   QStringLiteral("--init-groups"), program} + arguments);
    if (!p.waitForStarted(10000))
        return false;
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        && p.readAllStandardError().trimmed().isEmpty();
}

bool FirebirdServer::portOpen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(3050);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return open;
}
