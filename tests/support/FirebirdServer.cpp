/*
 * Starts a Firebird server of the test's own and stops it again. The constructor checks the
 * package, root rights and the temporary home. It then makes up to three attempts, each picking a
 * free loopback port, building the root folder with prepareRoot, launching the server through
 * setpriv as the firebird user and polling until the port accepts connections. prepareRoot writes
 * firebird.conf, hands the files to the firebird user and sets the SYSDBA password with isql-fb
 * through runAsFirebird before the server starts. environment() gives the server and the helper
 * tool the same FIREBIRD and FIREBIRD_LOCK folders, and any failure leaves its reason in
 * m_failure.
 */
#include "FirebirdServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const serverProgram = "/usr/sbin/firebird";
const char* const systemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char* const systemSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";

// Gives the path to the firebird account's user and group. Returns false when that account is
// missing or chown fails, for example without root.
bool chownToFirebird(const QString& path)
{
    const passwd* pw = getpwnam("firebird");
    if (!pw)
        return false;
    return ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

bool loopbackAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return open;
}

} // namespace

int FirebirdServer::freePort()
{
    // The system hands out a port nobody holds; it is free again once the socket closes.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose; getsockname reads the chosen number back. Any failed step
    // returns 0, which the constructor takes as no free port.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

FirebirdServer::FirebirdServer(const QString& sysdbaPassword, const QByteArray& settings)
    : m_home(QDir::temp().filePath(QStringLiteral("oge-fbserver-XXXXXX")))
{
    // Each early return leaves m_failure set and m_server empty, so pid() gives 0 and listening()
    // gives false.
    if (!QFileInfo::exists(QString::fromLatin1(serverProgram)) || !getpwnam("firebird")) {
        m_failure = QStringLiteral("the firebird3.0-server package is not installed");
        return;
    }
    if (geteuid() != 0) {
        m_failure = QStringLiteral("starting the server as the firebird user needs root");
        return;
    }
    if (!m_home.isValid()) {
        m_failure = QStringLiteral("no folder for the server: ") + m_home.errorString();
        return;
    }
    // A port taken between asking and listening makes the server end: try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Clearing at the start of each try means a later success leaves failure() empty; after
        // three failed tries the last try's reason remains.
        m_failure.clear();
        m_port = freePort();
        if (m_port == 0) {
            m_failure = QStringLiteral("no free port on 127.0.0.1");
            return;
        }
        if (!prepareRoot(sysdbaPassword, settings))
            return;
        m_server = std::make_unique<QProcess>();
        // The environment and working directory point the server at m_root, so it reads the
        // firebird.conf written there and not the system's.
        m_server->setProcessEnvironment(environment());
        m_server->setWorkingDirectory(m_root);
        m_server->setProcessChannelMode(QProcess::MergedChannels);
        // setpriv replaces itself with the server: the process id is the server's.
        m_server->start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=firebird"), QStringLiteral("--regid=firebird"),
                         QStringLiteral("--init-groups"), QString::fromLatin1(serverProgram)});
        if (!m_server->waitForStarted(10000)) {
            m_failure = QStringLiteral("the server did not start: ") + m_server->errorString();
            m_server.reset();
            return;
        }
        QElapsedTimer timer;
        timer.start();
        // Polls every 50 ms for up to 15 s, and stops early when the process exits, for example
        // because another process took the port in the meantime.
        while (m_server->state() != QProcess::NotRunning && !listening() && timer.elapsed() < 15000)
            QThread::msleep(50);
        if (listening())
            return;
        // With merged channels, readAll carries the server's own messages into the reason.
        m_failure = QStringLiteral("the server does not listen on 127.0.0.1/%1: %2")
                        .arg(m_port)
                        .arg(QString::fromLocal8Bit(m_server->readAll()));
        // The server is stopped before the next try, so it holds neither the port nor the root
        // folder that prepareRoot rebuilds.
        if (m_server->state() != QProcess::NotRunning) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
        m_server.reset();
    }
}

FirebirdServer::~FirebirdServer()
{
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate(); // SIGTERM to the server's own process id
        // Allows 10 s for an orderly stop after SIGTERM before killing.
        if (!m_server->waitForFinished(10000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    // m_home removes the root, the lock folder and the security database copy.
}

QString FirebirdServer::databaseName(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

qint64 FirebirdServer::pid() const
{
    return m_server && m_server->state() != QProcess::NotRunning ? m_server->processId() : 0;
}

bool FirebirdServer::giveToServer(const QString& path)
{
    // The file and its containing folder both change owner; the folder is only tried once the file
    // has succeeded.
    return chownToFirebird(path) && chownToFirebird(QFileInfo(path).absolutePath());
}

bool FirebirdServer::listening() const
{
    // Needs our own running process as well as an accepting port, so another listener on the same
    // port does not count once our server has exited.
    return m_server && m_server->state() == QProcess::Running && loopbackAccepts(m_port);
}

QProcessEnvironment FirebirdServer::environment() const
{
    // Starts from this process's environment. ISC_USER and ISC_PASSWORD are removed, so inherited
    // credentials reach neither the server nor isql-fb.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_lockDir);
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

// The root folder: links to every entry of the system's Firebird folder but firebird.conf,
// which is the server's own; a copy of the security database; a lock folder.
bool FirebirdServer::prepareRoot(const QString& sysdbaPassword, const QByteArray& settings)
{
    const QDir home(m_home.path());
    m_root = home.filePath(QStringLiteral("root"));
    m_lockDir = home.filePath(QStringLiteral("lock"));
    // The root of a previous attempt is removed because QFile::link fails on a name that already
    // exists; removing it also drops the old security database copy.
    if (QFileInfo::exists(m_root))
        QDir(m_root).removeRecursively();
    if (!QDir().mkpath(m_root) || !QDir().mkpath(m_lockDir)) {
        m_failure = QStringLiteral("cannot create the server's folders below ") + home.path();
        return false;
    }
    const QDir system(QString::fromLatin1(systemRoot));
    // QDir::System also lists special files and broken links, so these are linked too.
    for (const QString& entry : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (entry == QLatin1String("firebird.conf"))
            continue;
        if (!QFile::link(system.filePath(entry), QDir(m_root).filePath(entry))) {
            m_failure = QStringLiteral("cannot link %1 into the server's root").arg(entry);
            return false;
        }
    }
    const QString security = QDir(m_root).filePath(QStringLiteral("security3.fdb"));
    // The system database stays untouched; the SYSDBA change below applies only to this copy.
    if (!QFile::exists(security) && !QFile::copy(QString::fromLatin1(systemSecurityDatabase), security)) {
        m_failure = QStringLiteral("cannot copy the security database %1").arg(QLatin1String(systemSecurityDatabase));
        return false;
    }
    QFile conf(QDir(m_root).filePath(QStringLiteral("firebird.conf")));
    // settings goes last and gets a trailing newline if it lacks one; empty settings add nothing.
    const QByteArray text = "RemoteServicePort = " + QByteArray::number(m_port) + "\n"
                            "RemoteBindAddress = 127.0.0.1\n"
                            "SecurityDatabase = " + QFile::encodeName(security) + "\n"
                            "UdfAccess = None\n"
                            + settings + (settings.isEmpty() || settings.endsWith('\n') ? "" : "\n");
    // A short write counts as a failure, just like a failed open.
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(text) != text.size()) {
        m_failure = QStringLiteral("cannot write the server's firebird.conf");
        return false;
    }
    conf.close();
    // Every path the server opens, the home folder above root and lock included, goes to the
    // firebird user before anything runs as that user.
    for (const QString& path : {home.path(), m_root, m_lockDir, security, conf.fileName()}) {
        if (!chownToFirebird(path)) {
            m_failure = QStringLiteral("cannot hand %1 to the firebird user").arg(path);
            return false;
        }
    }
    // The password goes into the server's own security database before the server opens it.
    const QByteArray statement = "CREATE OR ALTER USER SYSDBA PASSWORD '" + sysdbaPassword.toUtf8() + "';\n";
    // isql-fb gets the database path without a host, runs as the firebird user and reads the
    // statement from standard input.
    if (!runAsFirebird(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
                       statement)) {
        m_failure = QStringLiteral("the SYSDBA password could not be set");
        return false;
    }
    return true;
}

// Success needs a normal exit with code 0 and an empty standard error, so a tool that reports a
// problem but still exits with 0 counts as failed.
bool FirebirdServer::runAsFirebird(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setWorkingDirectory(m_root);
    p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=firebird"), QStringLiteral("--regid=firebird"),
                                                   QStringLiteral("--init-groups"), program} + arguments);
    if (!p.waitForStarted(10000))
        return false;
    // Closing the write channel after the input lets a tool that reads standard input see end of
    // file and finish.
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        && p.readAllStandardError().trimmed().isEmpty();
}
