// The titles a planner reads in the window manager's title bars: the title property of each
// top-level window on a real X server (Xvfb, the xcb platform), read back with xprop.
#include "base/VersionText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

QString tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is missing (scripts/install-deps.sh --tests installs it)";
    return path;
}

// Ends a child process of the test: asked with `ask`, killed (by its own handle) when it
// does not end.
void stop(QProcess& process, const std::function<void()>& ask)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ask();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// An X server of the test's own on the first free display; stopped by its process id.
class XServer
{
public:
    bool start()
    {
        const QString xvfb = tool("Xvfb");
        if (xvfb.isEmpty())
            return false;
        // -displayfd: the server picks a free display and writes its number when it is ready.
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray number;
        while (!number.contains('\n') && m_process.waitForReadyRead(20000))
            number += m_process.readAllStandardOutput();
        bool ok = false;
        const int display = number.trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_display = QStringLiteral(":%1").arg(display);
        return true;
    }

    ~XServer() { stop(m_process, [this] { m_process.terminate(); }); }

    const QString& display() const { return m_display; }

    // The output of an X client run against this server.
    QString run(const char* name, const QStringList& arguments) const
    {
        QProcess client;
        client.start(tool(name), QStringList{QStringLiteral("-display"), m_display} + arguments);
        client.waitForFinished(20000);
        return QString::fromUtf8(client.readAllStandardOutput());
    }

    // The window's title as the window manager reads it (_NET_WM_NAME, UTF-8), or nothing
    // when the window has none.
    std::optional<QString> title(const QString& window) const
    {
        const QString out = run("xprop", {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")});
        static const QRegularExpression value(QStringLiteral("^_NET_WM_NAME\\([^)]*\\) = \"(.*)\"\\s*$"));
        const QRegularExpressionMatch match = value.match(out);
        if (!match.hasMatch())
            return std::nullopt;
        QString text = match.captured(1);
        return text.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }

    // Ids of every window below the root.
    QStringList windows() const
    {
        QStringList ids;
        static const QRegularExpression id(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
        for (const QString& line : run("xwininfo", {QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n')) {
            const QRegularExpressionMatch match = id.match(line);
            if (match.hasMatch())
                ids << match.captured(1);
        }
        return ids;
    }

private:
    QProcess m_process;
    QString m_display;
};

// A child process on the test's X server, with private settings, runtime and home folders.
class XClient
{
public:
    XClient(const XServer& server, const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), server.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        m_process.setProcessEnvironment(env);
    }

    ~XClient() { stop(m_process, [this] { m_process.closeWriteChannel(); }); }

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

QString baseTitle()
{
    return QStringLiteral("Operator guidance editor V") + GetVersionText();
}

} // namespace

class WindowTitles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(m_server.start()) << "the X server did not start";
    }

    // A writable copy of the demo station and a program INI with no settings, in the home folder.
    static void prepareDemoAndIni(const QString& database, const QString& ini)
    {
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(OGE_PROGRAM_DIR)).filePath(QStringLiteral("demo.fdb")), database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        QFile iniFile(ini);
        ASSERT_TRUE(iniFile.open(QIODevice::WriteOnly));
        iniFile.write("[GLOBAL]\n");
    }

    QTemporaryDir m_home;
    XServer m_server;
};

// The program as a planner starts it: its main window's title is the base title alone.
TEST_F(WindowTitles, TheProgramsMainWindowShowsItsTitleAlone)
{
    XClient editor(m_server, m_home.path());
    editor.process().start(QStringLiteral(OGE_EXE_PATH), {});
    ASSERT_TRUE(editor.process().waitForStarted(10000));

    std::optional<QString> shown;
    for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
        QThread::msleep(200);
        for (const QString& window : m_server.windows()) {
            const std::optional<QString> title = m_server.title(window);
            if (title && title->startsWith(QStringLiteral("Operator guidance editor")))
                shown = title;
        }
    }
    ASSERT_TRUE(shown.has_value()) << "no editor window appeared";
    EXPECT_EQ(shown->toStdString(), baseTitle().toStdString());
}

// Every top-level window of the editor at once, the main window with a database open.
TEST_F(WindowTitles, EveryTopLevelWindowShowsExactlyItsText)
{
    const QString database = QDir(m_home.path()).filePath(QStringLiteral("demo.fdb"));
    const QString ini = QDir(m_home.path()).filePath(QStringLiteral("editor.ini"));
    ASSERT_NO_FATAL_FAILURE(prepareDemoAndIni(database, ini));

    XClient probe(m_server, m_home.path());
    probe.process().start(QStringLiteral(WINDOW_PROBE), {database, ini});
    ASSERT_TRUE(probe.process().waitForStarted(10000));
    QStringList lines;
    QByteArray out;
    while (out.count('\n') < 4 && probe.process().waitForReadyRead(60000))
        out += probe.process().readAllStandardOutput();
    lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << QString::fromUtf8(out + probe.process().readAllStandardError()).toStdString();

    const QStringList expected{baseTitle() + QStringLiteral(" - ") + database, QStringLiteral("SQL browser"),
                               QStringLiteral("Enter new name (max 32 characters)!"), QStringLiteral("copy Job/Group")};
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split('\t');
        ASSERT_EQ(parts.size(), 2) << lines.at(i).toStdString();
        EXPECT_EQ(parts.at(1), expected.at(i)) << "the program's own title";
        const std::optional<QString> shown = m_server.title(parts.at(0));
        ASSERT_TRUE(shown.has_value()) << parts.at(0).toStdString();
        EXPECT_EQ(shown->toStdString(), expected.at(i).toStdString());
    }
}

// The main window marks pending changes the desktop way: "*" after its title while the
// database holds unsaved changes, gone after "save changes".
TEST_F(WindowTitles, TheMainWindowTitleMarksPendingChanges)
{
    const QString database = QDir(m_home.path()).filePath(QStringLiteral("demo.fdb"));
    const QString ini = QDir(m_home.path()).filePath(QStringLiteral("editor.ini"));
    ASSERT_NO_FATAL_FAILURE(prepareDemoAndIni(database, ini));

    XClient probe(m_server, m_home.path());
    probe.process().start(QStringLiteral(WINDOW_PROBE), {database, ini});
    ASSERT_TRUE(probe.process().waitForStarted(10000));
    QByteArray out;
    // One line of the probe: the main window's id and title.
    const auto next = [&]() -> QStringList {
        while (!out.contains('\n') && probe.process().waitForReadyRead(60000))
            out += probe.process().readAllStandardOutput();
        const int end = out.indexOf('\n');
        if (end < 0)
            return {};
        const QString line = QString::fromUtf8(out.left(end));
        out.remove(0, end + 1);
        return line.split('\t');
    };
    const QStringList first = next();
    ASSERT_EQ(first.size(), 2);
    for (int i = 0; i < 3; ++i)
        next(); // the other windows

    const QString title = baseTitle() + QStringLiteral(" - ") + database;
    const struct {
        const char* command;
        QString shown;
    } steps[] = {{"show", title}, {"change", title + QStringLiteral("*")}, {"save", title}};
    for (const auto& step : steps) {
        probe.process().write(QByteArray(step.command) + '\n');
        const QStringList line = next();
        ASSERT_EQ(line.size(), 2) << step.command;
        EXPECT_EQ(line.at(1).toStdString(), step.shown.toStdString()) << step.command;
        // what a window manager reads
        const std::optional<QString> shown = m_server.title(line.at(0));
        ASSERT_TRUE(shown.has_value()) << step.command;
        EXPECT_EQ(shown->toStdString(), step.shown.toStdString()) << step.command;
    }
}
