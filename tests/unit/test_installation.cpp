// `cmake --install` of this build into a folder of the test's: the programs run from their
// launchers, work in the user's own folders, and never write into the installation.
#include "TestDatabase.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Installs the build once per suite into a temporary prefix, and gives each test its own empty
// home and runtime folders, so the programs' per-user files can land only there.
class Installation : public ::testing::Test
{
protected:
    // Runs the cmake install once for the whole suite and waits up to five minutes (300000 ms). A
    // failure is not raised here: the merged output is kept so that each test's SetUp can stop and
    // show it.
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(OGE_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(OGE_BUILD_DIR), QStringLiteral("--prefix"), prefix()});
        install.waitForFinished(300000);
        s_installLog = QString::fromLocal8Bit(install.readAll());
        // Both checks are needed. After a crash the exit code means nothing, and a normal exit
        // with a non-zero code means cmake itself failed.
        s_installed = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the whole installed tree. Resetting the pointer to
        // null keeps prefix() from reaching a freed object.
        delete s_root;
        s_root = nullptr;
    }
    // The install prefix is the "usr" folder inside the suite's temporary folder. It is valid only
    // between SetUpTestSuite and TearDownTestSuite.
    static QString prefix() { return s_root->filePath(QStringLiteral("usr")); }

    void SetUp() override
    {
        // Every test stops here if the install failed, and prints cmake's output.
        ASSERT_TRUE(s_installed) << s_installLog.toStdString();
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_runtime.isValid());
    }

    // Starts from the system environment and removes the variables that could send the per-user
    // folders, or the database engine and its credentials, somewhere outside the test. It then
    // points HOME and XDG_RUNTIME_DIR at this test's folders. The offscreen platform lets the
    // editor open its window without a display.
    QProcessEnvironment userEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "FIREBIRD", "ISC_USER", "ISC_PASSWORD"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
    // The per-user program folder used when XDG_DATA_HOME is unset, which userEnvironment()
    // ensures: HOME/.local/share plus the program's folder name.
    QString userProgram() const { return m_home.filePath(QStringLiteral(".local/share/operation-guide-editor")); }

    // Shared by all tests of the suite; SetUpTestSuite creates it and TearDownTestSuite deletes
    // it.
    static QTemporaryDir* s_root;
    static bool s_installed;
    static QString s_installLog;
    // Fresh for each test and removed together with the fixture, so no test sees another test's
    // user files.
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
};

QTemporaryDir* Installation::s_root = nullptr;
bool Installation::s_installed = false;
QString Installation::s_installLog;

TEST_F(Installation, FilesLieInTheStandardLayout)
{
    const QDir usr(prefix());
    const char* const files[] = {
        "bin/operation-guide-editor", "bin/ZarnImp",
        "lib/operation-guide-editor/operation_guide_editor", "lib/operation-guide-editor/ZarnImp",
        "lib/operation-guide-editor/installed-layout.ini", "lib/operation-guide-editor/firebird/firebird.conf",
        "lib/operation-guide-editor/libfbclient.so",
        "share/operation-guide-editor/operation_guide_editor.ini", "share/operation-guide-editor/ZarnImp.ini",
        "share/operation-guide-editor/tables/templates/operation_guide_de.mo",
        "share/operation-guide-editor/demo.fdb", "share/operation-guide-editor/basic.fdb",
        "share/applications/com.torvane.OperationGuideEditor.desktop",
        "share/icons/hicolor/scalable/apps/com.torvane.OperationGuideEditor.svg",
        "share/metainfo/com.torvane.OperationGuideEditor.metainfo.xml",
    };
    for (const char* file : files)
        EXPECT_TRUE(QFileInfo::exists(usr.filePath(QString::fromLatin1(file)))) << file;
    // canonicalFilePath follows symbolic links. Equal results show that the bin entry leads to the
    // program in lib and is not a separate copy.
    EXPECT_EQ(QFileInfo(usr.filePath(QStringLiteral("bin/operation-guide-editor"))).canonicalFilePath(),
              QFileInfo(usr.filePath(QStringLiteral("lib/operation-guide-editor/operation_guide_editor"))).canonicalFilePath());
}

TEST_F(Installation, TheImportProgramExportsTheUsersDemoStationFromItsLauncher)
{
    // This listing of the installation is taken before anything runs. The last check compares
    // against it to prove that nothing in the prefix was added or changed.
    const QStringList before = treeListing(prefix());
    const QString demo = QDir(userProgram()).filePath(QStringLiteral("demo.fdb"));
    // Runs the installed import launcher with the test user's environment and one argument naming
    // the user's demo copy. It waits up to three minutes, writes the merged output to *output and
    // returns the exit code.
    const auto runImport = [&](QString* output) {
        QProcess import;
        import.setProcessEnvironment(userEnvironment());
        import.setProcessChannelMode(QProcess::MergedChannels);
        import.start(QDir(prefix()).filePath(QStringLiteral("bin/ZarnImp")), {QStringLiteral("[import=%1]").arg(demo)});
        EXPECT_TRUE(import.waitForFinished(180000));
        *output = QString::fromLocal8Bit(import.readAll());
        return import.exitCode();
    };
    // The first start makes the user's copy of the demo station and reads it through the
    // installed engine: the demo was never saved with the editor, which the program says.
    QString output;
    EXPECT_EQ(runImport(&output), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("save it first"))) << output.toStdString();
    // The demo must be a writable file in the user's folder so that the next statement can stamp
    // it.
    ASSERT_TRUE(QFileInfo(demo).isWritable());

    // Saved once (stamped), the user's copy is exported beside it; a later start keeps it.
    TestDatabase::execute(demo, {QStringLiteral("update IDENT set GUID = 'saved by the planner'")});
    // The stamp text becomes the export folder name, with its spaces turned into hyphens: "saved
    // by the planner" gives "saved-by-the-planner".
    EXPECT_EQ(runImport(&output), 0) << output.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(userProgram()).filePath(QStringLiteral("export/saved-by-the-planner/station.fbk"))).isFile())
        << output.toStdString();
    // The import program's settings are given to the user as a file under HOME's .config, not read
    // from the installation.
    EXPECT_TRUE(QFileInfo(m_home.filePath(QStringLiteral(".config/operation-guide-editor/ZarnImp.ini"))).isFile());
    EXPECT_EQ(treeListing(prefix()), before) << "the import program wrote into the installation";
}

TEST_F(Installation, TheEditorStartsFromItsMenuEntrysCommandInTheUsersFolder)
{
    const QStringList before = treeListing(prefix());
    // The menu entry's command, found on the installation's PATH.
    QFile entry(QDir(prefix()).filePath(QStringLiteral("share/applications/com.torvane.OperationGuideEditor.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString command;
    // Keeps the value of the last Exec= line. Each later match overwrites the earlier one, and the
    // five characters of "Exec=" are cut off.
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("Exec="))
            command = QString::fromUtf8(line.mid(5)).trimmed();
    ASSERT_FALSE(command.isEmpty());
    // A command without spaces is a bare program name, so it can be joined directly to the
    // prefix's bin folder below.
    ASSERT_FALSE(command.contains(u' ')) << "the entry passes no arguments";
    QProcess editor;
    editor.setProcessEnvironment(userEnvironment());
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(QDir(prefix()).filePath(QStringLiteral("bin/") + command), QStringList());
    ASSERT_TRUE(editor.waitForStarted(30000));
    const QString ownIni = m_home.filePath(QStringLiteral(".config/operation-guide-editor/operation_guide_editor.ini"));
    // Polls every 100 ms, at most 600 times (one minute), until basic.fdb appears in the user's
    // program folder. That file shows the editor has prepared the user's folders.
    for (int waited = 0; waited < 600 && !QFileInfo(QDir(userProgram()).filePath(QStringLiteral("basic.fdb"))).isFile(); ++waited)
        QThread::msleep(100);
    // Still running with its window up: no refusal, no crash.
    EXPECT_FALSE(editor.waitForFinished(3000)) << editor.readAll().toStdString();
    // terminate() asks the process to stop, and it may not comply. kill() follows so that no
    // process is left using the temporary folders when they are removed.
    editor.terminate();
    if (!editor.waitForFinished(10000)) {
        editor.kill();
        editor.waitForFinished(10000);
    }
    // Checked only after the editor has stopped, so any settings it writes on exit are included.
    EXPECT_TRUE(QFileInfo(ownIni).isFile());
    EXPECT_TRUE(QFileInfo(QDir(userProgram()).filePath(QStringLiteral("demo.fdb"))).isWritable());
    EXPECT_EQ(treeListing(prefix()), before) << "the editor wrote into the installation";
}

} // namespace
