// "Export changes (local)", "distribute jobs" and "save as" in the main window: when they can
// run, what the import program is given, and what "save as" leaves behind in each outcome.
#include "EditorTestFixture.h"

#include "exporter/ImportCommandLine.h"
#include "app/ui/StationViews.h"
#include "jobeditor/StationCheck.h"
#include "jobeditor/ui/StationCheckWindow.h"
#include "firebird/FbStatement.h"
#include "support/DatabaseDump.h"
#include "support/ExternalTool.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <iostream>

namespace {

// The arguments a program directory's stand-in import program was started with, one a line
// after their count; empty until it has run.
QStringList recordedArguments(const QString& programDir)
{
    QFile file(QDir(programDir).filePath(QStringLiteral("arguments.txt")));
    if (!QTest::qWaitFor([&] { return file.exists() && file.size() > 0; }, 10000) || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Each argument ends with a line break, so the split leaves one empty string at the end. For
    // example, "1\n[import=/x.fdb]\n" splits into "1", "[import=/x.fdb]" and "", and two entries
    // remain once that last one is dropped.
    lines.removeLast(); // after the last line break
    // Removing the file makes the next call wait for the next run of the program instead of
    // reading the arguments of this one again.
    file.remove();
    return lines;
}

} // namespace

// Each test gets its own program directory, so the test can choose which import program the editor
// finds there.
class ExportCommandsTest : public EditorTest
{
protected:
    // None leaves no import program file at all. StandIn writes a shell script that only records
    // its arguments. Built copies the real import program from the build.
    enum ImportProgram { None, StandIn, Built };

    // An editor whose program directory is a folder of its own: the build's engine, language
    // files and client library (links), and the import program as asked.
    void startWith(ImportProgram importProgram)
    {
        // QTemporaryDir can fail to create its folder; every path below depends on it.
        ASSERT_TRUE(m_programDir.isValid());
        const QDir built(QStringLiteral(OGE_PROGRAM_DIR));
        // These are symbolic links into the build's program directory, so nothing large is copied.
        // The editor looks for all three relative to the directory it is given.
        for (const QString& name : {QStringLiteral("libfbclient.so"), QStringLiteral("tables"), QStringLiteral("firebird")})
            ASSERT_TRUE(QFile::link(built.filePath(name), programDir(name)));
        const QString program = ImportCommandLine::programPath(m_programDir.path());
        if (importProgram == StandIn) {
            QFile script(program);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // The script prints the argument count ($#) and then each argument on its own line
            // into a temporary file. It then moves that file to arguments.txt, a rename within one
            // directory, so recordedArguments never reads half a file.
            script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/arguments.tmp\"\n"
                         "mv \"$(dirname \"$0\")/arguments.tmp\" \"$(dirname \"$0\")/arguments.txt\"\n");
            script.close();
            // Without the owner's execute bit the script could not be started, and the tests would
            // only ever see the start error.
            ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
        } else if (importProgram == Built) {
            // Built copies the program itself into the directory. The distribution test later
            // expects it to read ZarnImp.ini from this same program directory.
            ASSERT_TRUE(QFile::copy(built.filePath(ImportCommandLine::programFileName()), program));
        }
        // The application is created only after the directory is filled, because it receives that
        // directory as its program directory. Its questions go to the fixture's scripted prompt.
        m_app = std::make_unique<EditorApp>(prompt, m_programDir.path(), QStringList{QStringLiteral("editor")}, iniPath());
        m_app->mainForm().show();
    }

    // With no name this gives the directory's own path; the recordedArguments calls use it that
    // way.
    QString programDir(const QString& name = QString()) const { return QDir(m_programDir.path()).filePath(name); }

    void openDatabase(const QString& path)
    {
        main().OpenChosenDatabase(path, false);
        // On failure the assertion shows every text the editor put up, which tells why the open
        // did not connect.
        ASSERT_TRUE(db().isConnected()) << prompt.texts().join(QLatin1Char('|')).toStdString();
    }

    // The export command and the distribute command are always expected to be enabled or disabled
    // together.
    void expectExportCommands(bool enabled)
    {
        EXPECT_EQ(action("mnuExportChanges")->isEnabled(), enabled);
        EXPECT_EQ(action("mnuDistributeJobs")->isEnabled(), enabled);
    }

    // A change made in the session and not saved.
    void makePendingChange()
    {
        // The insert runs in the editor's own session and is not saved, so the database file does
        // not hold it until SaveChanges.
        ASSERT_TRUE(db().runShowingErrors(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'pending family')")));
    }

    static bool holdsPendingChange(const QString& path)
    {
        // This reads the file at path through dumpDatabase, not through the editor's connection,
        // so it sees only what has been saved to that file.
        return !dumpDatabase(path).value(QStringLiteral("FT_FAMILIES")).filter(QStringLiteral("pending family")).isEmpty();
    }

    QTemporaryDir m_programDir;
};

// Each save allows one run of the import program. The program is given a single argument of the
// form [mode=database name].
TEST_F(ExportCommandsTest, ExportRunsOnceAfterEachSaveWithTheDatabaseName)
{
    startWith(StandIn);
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    openDatabase(path);
    // Right after opening there is nothing saved to export.
    expectExportCommands(false);

    // The save is what enables the export commands.
    action("mnuSaveChanges")->trigger();
    expectExportCommands(true);
    // The answer is queued before the trigger because the question is asked while the action runs.
    // It answers the station check question ("Check the station before it is exported?").
    prompt.answerNo(); // no station check first
    action("mnuExportChanges")->trigger();
    // The count "1" shows that the whole bracketed text reaches the program as one argument.
    EXPECT_EQ(recordedArguments(programDir()), (QStringList{QStringLiteral("1"), QStringLiteral("[import=") + path + QLatin1Char(']')}));
    // After one export both commands turn off until the next save.
    expectExportCommands(false);

    action("mnuSaveChanges")->trigger();
    prompt.answerNo(); // no station check first
    // Distribute uses the same bracketed form, with the distribute mode and the same path.
    action("mnuDistributeJobs")->trigger();
    EXPECT_EQ(recordedArguments(programDir()), (QStringList{QStringLiteral("1"), QStringLiteral("[distribute=") + path + QLatin1Char(']')}));
    expectExportCommands(false);
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
}

// Export availability is not remembered per database: any open, by any route, starts with both
// commands off.
TEST_F(ExportCommandsTest, OpeningAnotherDatabaseDisablesTheExportCommands)
{
    startWith(StandIn);
    const QString a = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("a.fdb"));
    const QString b = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("b.fdb"));
    // This opens a, so a becomes the first entry of the recent list, and b later pushes it to
    // second place.
    openThroughMenu(a);
    action("mnuSaveChanges")->trigger();
    expectExportCommands(true);
    // Through the open dialog, and from the recent list: b has nothing saved to export.
    openThroughMenu(b);
    ASSERT_TRUE(db().isConnected());
    expectExportCommands(false);
    action("mnuSaveChanges")->trigger();
    expectExportCommands(true);
    // After b is opened, a is the second recent entry, and the entry's text is the full path.
    QAction* recentA = action("mnuRecent2");
    ASSERT_NE(recentA, nullptr);
    ASSERT_EQ(recentA->text(), a);
    recentA->trigger();
    ASSERT_EQ(db().databaseName(), a);
    // a had a save earlier, but opening it again still leaves nothing to export.
    expectExportCommands(false);
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
}

// StartImportProgram is called directly, with no database open. The name reaches the program
// exactly as given.
TEST_F(ExportCommandsTest, TheNameGoesToTheImportProgramAsHeldWithItsServerAddress)
{
    startWith(StandIn);
    const struct {
        QString mode;
        QString name;
    } cases[] = {
        {ImportCommandLine::importMode, QStringLiteral("127.0.0.1:D:\\data\\line1.fdb")},
        {ImportCommandLine::distributeMode, QStringLiteral("127.0.0.1:D:\\data\\line1.fdb")},
        {ImportCommandLine::distributeMode, QStringLiteral("/data/line 1/it's \"here\".fdb")},
    };
    // Backslashes, a server prefix, spaces and both kinds of quote come through unchanged. The
    // count stays "1", so the name is never split into words.
    for (const auto& c : cases) {
        main().StartImportProgram(c.mode, c.name);
        EXPECT_EQ(recordedArguments(programDir()),
                  (QStringList{QStringLiteral("1"), QStringLiteral("[%1=%2]").arg(c.mode, c.name)}));
    }
}

// When the program cannot be started, the error is shown and the commands still end. Both commands
// are disabled afterwards, exactly as after a successful start.
TEST_F(ExportCommandsTest, AnImportProgramThatCannotStartIsReportedAndTheCommandsStillEnd)
{
    // With None, no file exists at the program path, so the first start fails.
    startWith(None);
    openDatabase(copyOf(QStringLiteral("basic.fdb")));
    action("mnuSaveChanges")->trigger();
    prompt.answerNo(); // no station check first
    action("mnuExportChanges")->trigger();
    // The message carries a number from the failed start, and that number differs between a
    // missing file and a file that cannot be run.
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error),
              QStringList{QStringLiteral("Start '%1' error (2) ").arg(ImportCommandLine::programFileName())});
    expectExportCommands(false);

    // A file that is not a program.
    {
        // The file is created empty and without an execute bit. The block closes it before the
        // editor tries to start it.
        QFile notAProgram(ImportCommandLine::programPath(programDir()));
        ASSERT_TRUE(notAProgram.open(QIODevice::WriteOnly));
    }
    // The prompt is cleared so the next check sees only the error from the second start.
    prompt.clear();
    action("mnuSaveChanges")->trigger();
    prompt.answerNo(); // no station check first
    action("mnuDistributeJobs")->trigger();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error),
              QStringList{QStringLiteral("Start '%1' error (13) ").arg(ImportCommandLine::programFileName())});
    expectExportCommands(false);
}

// The real import program reads the database while the editor still holds it open with a change
// that is not saved.
TEST_F(ExportCommandsTest, TheImportProgramExportsWhileTheEditorHoldsTheDatabase)
{
    startWith(Built);
    const QString path = copyOf(QStringLiteral("demo.fdb"));
    openDatabase(path);
    action("mnuSaveChanges")->trigger();
    // This change is made after the save, so the export must not contain it.
    makePendingChange();
    prompt.answerNo(); // no station check first
    action("mnuExportChanges")->trigger();

    // The program's log tells when the package is complete.
    const QString exportDir = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("export"));
    QString package;
    // The log is polled for up to 120 s. The package path is taken from the first "package ...
    // written" line.
    const bool done = QTest::qWaitFor(
        [&] {
            QFile log(QDir(exportDir).filePath(QStringLiteral("ZarnImp.log")));
            if (!log.open(QIODevice::ReadOnly))
                return false;
            const QRegularExpressionMatch written =
                QRegularExpression(QStringLiteral("package (.*) written")).match(QString::fromUtf8(log.readAll()));
            package = written.captured(1);
            return written.hasMatch();
        },
        120000);
    ASSERT_TRUE(done) << "no package in " << exportDir.toStdString();
    EXPECT_EQ(QFileInfo(package).absolutePath(), exportDir);
    // sha256sum -c, run inside the package folder, checks every file listed in SHA256SUMS, and its
    // exit code is 0 only if all of them match.
    const ToolResult sums = runTool(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")}, package);
    EXPECT_EQ(sums.exitCode, 0) << sums.said();
    QFile description(QDir(package).filePath(QStringLiteral("station.json")));
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    // Only saved data was exported: the station description has no trace of the pending family.
    EXPECT_FALSE(description.readAll().contains("pending family"));
    // The editor goes on with its work.
    EXPECT_TRUE(db().isConnected());
    // Saving still works after the export, so the export did not disturb the editor's session. The
    // pending change then reaches the file.
    EXPECT_TRUE(db().SaveChanges());
    EXPECT_TRUE(holdsPendingChange(path));
}

TEST_F(ExportCommandsTest, TheStatusLineTellsWhatTheImportProgramDid)
{
    startWith(Built);
    const QString path = copyOf(QStringLiteral("demo.fdb"));
    openDatabase(path);
    QStatusBar* status = main().findChild<QStatusBar*>(QStringLiteral("statusLine"));
    ASSERT_NE(status, nullptr);
    // The status line is polled for up to 120 s until its message starts with the given text.
    const auto waitFor = [status](const QString& start) {
        return QTest::qWaitFor([&] { return status->currentMessage().startsWith(start); }, 120000);
    };
    const QString exportDir = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("export"));

    action("mnuSaveChanges")->trigger();
    prompt.answerNo(); // no station check first
    action("mnuExportChanges")->trigger();
    // The editor does not wait for the program.
    EXPECT_EQ(status->currentMessage(), QStringLiteral("Exporting changes ..."));
    ASSERT_TRUE(waitFor(QStringLiteral("Export finished: "))) << status->currentMessage().toStdString();
    const QRegularExpressionMatch written =
        QRegularExpression(QStringLiteral("^Export finished: package (.*) written$")).match(status->currentMessage());
    ASSERT_TRUE(written.hasMatch()) << status->currentMessage().toStdString();
    EXPECT_EQ(QFileInfo(written.captured(1)).absolutePath(), exportDir);
    EXPECT_TRUE(QFileInfo(written.captured(1)).isDir());

    // Distribution without a station folder in the program's INI fails, and says why.
    action("mnuSaveChanges")->trigger();
    prompt.answerNo(); // no station check first
    action("mnuDistributeJobs")->trigger();
    EXPECT_EQ(status->currentMessage(), QStringLiteral("Distributing jobs ..."));
    ASSERT_TRUE(waitFor(QStringLiteral("Distribution "))) << status->currentMessage().toStdString();
    // Only the links and the program are in the program directory so far, so no ZarnImp.ini exists
    // yet and the DISTRIBUTE section names no station.
    EXPECT_TRUE(status->currentMessage().startsWith(
        QStringLiteral("Distribution failed: section DISTRIBUTE of %1 names no station folder").arg(programDir(QStringLiteral("ZarnImp.ini")))))
        << status->currentMessage().toStdString();

    // With a station it reaches it.
    const QString station = m_dir.filePath(QStringLiteral("station1"));
    ASSERT_TRUE(QDir().mkpath(station));
    {
        QFile ini(programDir(QStringLiteral("ZarnImp.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // One station entry, pointing at an existing folder, gives the "1 of 1 stations" ending
        // expected below.
        ini.write(QStringLiteral("[DISTRIBUTE]\nSTATION1=%1\n").arg(station).toUtf8());
    }
    action("mnuSaveChanges")->trigger();
    prompt.answerNo(); // no station check first
    action("mnuDistributeJobs")->trigger();
    ASSERT_TRUE(waitFor(QStringLiteral("Distribution "))) << status->currentMessage().toStdString();
    EXPECT_TRUE(status->currentMessage().startsWith(QStringLiteral("Distribution finished: package "))) << status->currentMessage().toStdString();
    EXPECT_TRUE(status->currentMessage().endsWith(QStringLiteral("; distributed to 1 of 1 stations"))) << status->currentMessage().toStdString();
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();

    // The outcome belongs to that database: another one opened, the line no longer tells it.
    openDatabase(copyOf(QStringLiteral("basic.fdb")));
    ASSERT_TRUE(db().databaseName().endsWith(QStringLiteral("basic.fdb")));
    // Opening another database empties both the message and the tooltip of the status line.
    EXPECT_EQ(status->currentMessage(), QString());
    EXPECT_EQ(status->toolTip(), QString());
}

// Save as replaces an existing file. The editor then works in the copy, and it saves the pending
// change to the original first.
TEST_F(ExportCommandsTest, SaveAsReplacesAnExistingFileAndGoesOnInTheCopy)
{
    startWith(StandIn);
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    const QString copy = m_dir.filePath(QStringLiteral("copy.fdb"));
    {
        // A file already sits at the target, so the save as must replace it.
        QFile existing(copy);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("an older file");
    }
    openDatabase(path);
    makePendingChange();

    // The answers are queued in the order they are asked: first the file dialog, then the "Save
    // changes?" question.
    prompt.answerSaveFile(copy);
    prompt.answerYesNoCancel(Prompt::Choice::Yes); // "Save changes?"
    action("mnuSaveAs")->trigger();

    ASSERT_TRUE(db().isConnected()) << prompt.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
    // The dialog offers only database files and starts in the folder of the database that is open.
    EXPECT_EQ(prompt.lastFilters(), QStringList{QStringLiteral("Database (*.fdb)")});
    EXPECT_EQ(prompt.lastDirectory(), QFileInfo(path).absolutePath());
    EXPECT_EQ(db().databaseName(), copy);
    // "[*]" is the Qt placeholder for the window's modified mark.
    EXPECT_EQ(main().windowTitle(), main().baseTitle() + QStringLiteral(" - ") + copy + QStringLiteral("[*]"));
    // The copy goes to the front of the recent list, ahead of the original.
    EXPECT_EQ(main().recentDatabases(), (QStringList{copy, path}));
    // A save as enables the export commands just as a save does.
    expectExportCommands(true);
    // The changes pending at the copy were saved first, at the question: both databases hold them.
    EXPECT_TRUE(holdsPendingChange(path));
    EXPECT_TRUE(holdsPendingChange(copy));
    // Opening the original closes the copy, so the engine's tool can check it. The check passes
    // only with exit code 0 and no output at all.
    main().OpenChosenDatabase(path, false); // lets go of the copy for the engine's check
    const ToolResult validation = runTool(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), copy});
    EXPECT_EQ(validation.exitCode, 0) << validation.said();
    EXPECT_TRUE((validation.output + validation.errors).trimmed().isEmpty()) << validation.said();
}

// Each refused or failed save as leaves the connection, the title, the recent list, the folder's
// files and the pending change exactly as they were.
TEST_F(ExportCommandsTest, SaveAsThatDoesNotCopyLeavesEverythingAsItWas)
{
    startWith(StandIn);
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    openDatabase(path);
    ASSERT_TRUE(db().SaveChanges()); // the save stamp's file exists from here on
    makePendingChange();
    const QString title = main().windowTitle();
    const QStringList recent = main().recentDatabases();
    // A snapshot of the folder's file names, used to show that no file is left behind by a refused
    // or failed save as.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);

    const QString full = m_dir.filePath(QStringLiteral("full"));
    // A small file system is mounted here so that the copy runs out of space.
    TmpfsMount disk(full, 256);
    const struct {
        const char* what;
        QString answer;
        QString error; // empty: nothing said
    } cases[] = {
        {"cancelled", QString(), QString()},
        {"onto itself", path, QStringLiteral("The database cannot be saved onto its own file. Choose another file name.")},
        {"full disk", QDir(full).filePath(QStringLiteral("copy.fdb")), QStringLiteral("Copy database failed. Error (28) ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The mount can fail. The case is then reported as skipped, with the reason, instead of
        // failing.
        if (QString::fromUtf8(c.what) == QStringLiteral("full disk") && !disk.isMounted()) {
            std::cout << "[ SKIPPED  ] the full-disk case: " << disk.failure().toStdString() << std::endl;
            continue;
        }
        prompt.clear();
        // An empty answer stands for a cancelled dialog.
        prompt.answerSaveFile(c.answer);
        if (c.error.startsWith(QStringLiteral("Copy"))) // asked about the pending change, which is left out
            prompt.answerYesNoCancel(Prompt::Choice::No);
        action("mnuSaveAs")->trigger();
        // Each case shows exactly its one error, or none at all.
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_TRUE(db().isConnected());
        EXPECT_EQ(db().databaseName(), path);
        EXPECT_TRUE(db().databaseModified());
        EXPECT_EQ(main().windowTitle(), title);
        EXPECT_EQ(main().recentDatabases(), recent);
        expectExportCommands(false);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), files);
        // The pending change is still pending: neither saved nor lost.
        EXPECT_FALSE(holdsPendingChange(path));
        EXPECT_TRUE(db().SaveChanges() && holdsPendingChange(path));
        ASSERT_TRUE(db().runShowingErrors(QStringLiteral("delete from FT_FAMILIES where GENERIC = 9001")));
        // The commit keeps the delete in the file, so the next holdsPendingChange check starts
        // from a file without the row.
        db().taGraficInterface().commitRetaining();
        makePendingChange();
    }
    if (disk.isMounted()) {
        // The failed copy leaves nothing on the full disk, hidden files included.
        EXPECT_TRUE(QDir(full).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A name without an extension gets ".fdb": line2 becomes line2.fdb.
TEST_F(ExportCommandsTest, SaveAsAddsTheExtensionANameLacks)
{
    startWith(StandIn);
    openDatabase(copyOf(QStringLiteral("basic.fdb")));
    prompt.answerSaveFile(m_dir.filePath(QStringLiteral("line2")));
    action("mnuSaveAs")->trigger();
    EXPECT_EQ(db().databaseName(), m_dir.filePath(QStringLiteral("line2.fdb")));
    EXPECT_TRUE(db().isConnected());
}

TEST_F(ExportCommandsTest, BeforeTheExportTheCheckIsOfferedAndWhatChangedIsShownAsTheLogTellsIt)
{
    startWith(Built);
    const QString path = copyOf(QStringLiteral("demo.fdb"));
    openDatabase(path);
    const QString exportDir = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("export"));
    // logText gives an empty string while the log does not exist yet.
    const auto logText = [&] {
        QFile log(QDir(exportDir).filePath(QStringLiteral("ZarnImp.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    // The log grows with each run, so counting " written" tells the second package apart from the
    // first. exported(2) waits until at least two are in the log.
    const auto exported = [&](int packages) {
        return QTest::qWaitFor([&] { return logText().count(QStringLiteral(" written")) >= packages; }, 120000);
    };

    // The first export: no check, nothing exported before.
    action("mnuSaveChanges")->trigger();
    // "No" to the check question; no check window is involved.
    prompt.answerNo();
    action("mnuExportChanges")->trigger();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo), QStringList{QStringLiteral("Check the station before it is exported?")});
    // (The open and the save warn about the demo's overlapping masks.)
    const auto changesShown = [this] { return prompt.texts(ScriptedPrompt::Kind::Warning).filter(QStringLiteral("What changed")); };
    EXPECT_EQ(changesShown(),
              QStringList{QStringLiteral("What changed since the last export:\nNo package of this database has been exported yet.")});
    ASSERT_TRUE(exported(1)) << logText().toStdString();

    // A target changed and saved; the check is run, and its findings do not stop the export.
    ASSERT_TRUE(db().runShowingErrors(QStringLiteral("update AKTION_01 set T_MIN = T + 1 where VAR1 = (select min(VAR1) from AKTION_01)")));
    action("mnuSaveChanges")->trigger();
    prompt.clear();
    // The first Yes runs the check. The second answers "Export all the same?" after it finds
    // problems.
    prompt.answerYes().answerYes();
    action("mnuExportChanges")->trigger();
    StationCheckWindow* window = main().findChild<StationViews*>()->window();
    ASSERT_TRUE(window->isVisible());
    ASSERT_FALSE(window->items().isEmpty());
    EXPECT_EQ(window->items().first().kind, StationCheck::Kind::JobRefused);
    // value(1) is the second yes/no question, asked after the check question, and it gives the
    // number of findings.
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo).value(1),
              QStringLiteral("The station check found %1 problem(s). Export all the same?").arg(window->items().size()));
    const QString shown = changesShown().value(0);
    QStringList changes;
    // In the message, the changed entries are the lines indented by two spaces, and each one must
    // also appear in the program's log.
    for (const QString& line : shown.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("  ")))
            changes << line.trimmed();
    ASSERT_FALSE(changes.isEmpty()) << shown.toStdString();
    EXPECT_FALSE(changes.filter(QStringLiteral("/ torque / min: ")).isEmpty()) << shown.toStdString();
    ASSERT_TRUE(exported(2)) << logText().toStdString();
    const QString log = logText();
    for (const QString& line : changes)
        EXPECT_TRUE(log.contains(line)) << line.toStdString();

    // "No" to exporting all the same leaves the export commands as they were.
    action("mnuSaveChanges")->trigger();
    prompt.clear();
    // Yes to the check, then No to exporting all the same. No export runs, no list of changes is
    // shown and both commands stay enabled.
    prompt.answerYes().answerNo();
    action("mnuDistributeJobs")->trigger();
    expectExportCommands(true);
    EXPECT_TRUE(changesShown().isEmpty());
}

// A check before the export that finds nothing opens no empty window; the message of what
// changed says that the check found nothing.
TEST_F(ExportCommandsTest, ACheckThatFindsNothingOpensNoWindowAndTheExportSaysSo)
{
    startWith(Built);
    const QString path = copyOf(QStringLiteral("demo.fdb"));
    openDatabase(path);
    const QString exportDir = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("export"));
    action("mnuSaveChanges")->trigger();
    prompt.clear();
    prompt.answerYes();
    action("mnuExportChanges")->trigger();
    // A single Yes is enough: the check finds nothing, so the only yes/no question is the first
    // one.
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo), QStringList{QStringLiteral("Check the station before it is exported?")});
    EXPECT_FALSE(main().findChild<StationViews*>()->window()->isVisible());
    // The note that the check found nothing comes first, then a blank line, then the export
    // history.
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Warning).filter(QStringLiteral("What changed")),
              QStringList{QStringLiteral("What changed since the last export:\nThe station check found nothing.\n\n"
                                         "No package of this database has been exported yet.")});
    // The export runs on; the test ends when its package is written.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile log(QDir(exportDir).filePath(QStringLiteral("ZarnImp.log")));
            return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(QStringLiteral(" written"));
        },
        120000));
}
