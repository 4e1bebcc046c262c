// Looks at the export commands and "save as": the real editor with real message boxes on a copy
// of basic.fdb, in a program folder without the import program (so its start fails and says
// so). Saves screenshots of the whole screen. Not a test.
// At the end it distributes with the import program (no station folder set) and takes the
// status line that tells how it ended.
//   export_shot <output folder>
#include "base/ui/ClippedStyle.h"
#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "base/ui/MessageBoxPrompt.h"
#include "exporter/ImportCommandLine.h"
#include "firebird/EngineRoot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Real boxes; the save dialog is answered with a prepared path.
class ShotPrompt : public MessageBoxPrompt
{
public:
    QString saveAs;
    QString chooseSaveFile(const QString&, const QString&, const QStringList&, int) override { return saveAs; }
};

void shootScreen(const QString& file)
{
    QApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("saved %s\n", qPrintable(file));
}

// Takes the screen while the next modal box is shown, then closes the box.
void shootNextBox(const QString& file)
{
    QTimer::singleShot(700, [file] {
        shootScreen(file);
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    // The engine mode of the editor, which the import program shares the database in.
    EngineRoot::select(QStringLiteral(OGE_PROGRAM_DIR));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QDir built(QStringLiteral(OGE_PROGRAM_DIR));
    const QString programDir = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(programDir);
    for (const QString& name : {QStringLiteral("libfbclient.so"), QStringLiteral("tables"), QStringLiteral("firebird")})
        QFile::link(built.filePath(name), QDir(programDir).filePath(name));
    const QString db = dir.filePath(QStringLiteral("line1.fdb"));
    QFile::copy(built.filePath(QStringLiteral("basic.fdb")), db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);

    ShotPrompt prompt;
    EditorApp editor(prompt, programDir, {QStringLiteral("editor")}, dir.filePath(QStringLiteral("editor.ini")));
    TMainForm& main = editor.mainForm();
    prompt.setParentWidget(&main);
    main.resize(1100, 700);
    main.show();
    main.OpenChosenDatabase(db, false);
    main.saveChangesClick();
    QCoreApplication::processEvents();
    shootScreen(out + QStringLiteral("/export_enabled.png"));

    shootNextBox(out + QStringLiteral("/export_start_failed.png"));
    main.findChild<QAction*>(QStringLiteral("mnuExportChanges"))->trigger();
    QCoreApplication::processEvents();
    shootScreen(out + QStringLiteral("/export_disabled.png"));

    prompt.saveAs = db;
    shootNextBox(out + QStringLiteral("/saveas_onto_itself.png"));
    main.SaveDatabaseAs();

    prompt.saveAs = dir.filePath(QStringLiteral("line1 copy"));
    main.SaveDatabaseAs();
    QCoreApplication::processEvents();
    shootScreen(out + QStringLiteral("/saveas_done.png"));

    // With the import program: its outcome in the status line once it has ended.
    QFile::copy(built.filePath(ImportCommandLine::programFileName()), ImportCommandLine::programPath(programDir));
    main.saveChangesClick();
    main.findChild<QAction*>(QStringLiteral("mnuDistributeJobs"))->trigger();
    QElapsedTimer waited;
    waited.start();
    while (!main.statusBar()->currentMessage().startsWith(QStringLiteral("Distribution ")) && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    shootScreen(out + QStringLiteral("/distribute_outcome.png"));
    return 0;
}
