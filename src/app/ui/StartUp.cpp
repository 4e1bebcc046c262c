#include "app/ui/StartUp.h"

#include "base/InstalledLayout.h"
#include "base/ProgramSettings.h"
#include "app/SingleInstanceGuard.h"
#include "app/TerminationSignals.h"
#include "app/ui/EditorApp.h"
#include "app/ui/EditorApplication.h"
#include "base/ui/MessageBoxPrompt.h"
#include "app/ui/TMainForm.h"
#include "base/Multilanguagesupport.h"
#include "base/Translation.h"
#include "firebird/EngineRoot.h"
#include "firebird/EngineShutdown.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <exception>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

SingleInstanceGuard& guard()
{
    static SingleInstanceGuard instance;
    return instance;
}

// Ends the process at once, the engine first: its shutdown rolls back every transaction
// still open and closes the files.
[[noreturn]] void endNow()
{
    EngineShutdown::run(10000);
    guard().release();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
}

} // namespace

bool StartUp::claimSingleInstance(Prompt& prompt, const QString& programDir)
{
    if (guard().claim())
        return true;
    SetUpLanguage(programDir);
    prompt.showError(_("Operator guidance editor is already running.\nA second instance is not allowed!"));
    return false;
}

int StartUp::run(int argc, char** argv)
{
    EditorApplication app(argc, argv);
    MessageBoxPrompt prompt;
    app.setPrompt(&prompt);
    // Before the first database call, so that the client library leaves these signals to us.
    TerminationSignals termination([](int) { endNow(); });

    // An installed program works in the user's own program folder (made on the first start).
    QStringList layoutProblems;
    const bool layoutReady = InstalledLayout::activate(&layoutProblems);
    const QString programDir = programDirectory();
    if (!layoutReady) {
        SetUpLanguage(programDir);
        prompt.showWarningDetails(_("The program cannot prepare its folder:"), layoutProblems.join(u'\n'));
        return 1;
    }
    // Before the first database call: the engine mode the import program shares.
    EngineRoot::select(programDir);
    if (!claimSingleInstance(prompt, programDir))
        return 0;
    if (!layoutProblems.isEmpty()) {
        SetUpLanguage(programDir);
        prompt.showWarningDetails(_("The program cannot prepare its folder:"), layoutProblems.join(u'\n'));
    }

    try {
        // The program INI lies in the program's folder under the executable's name.
        const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        EditorApp editor(prompt, programDir, QCoreApplication::arguments(),
                         programIniPath(QDir(programDir).filePath(executable)));
        prompt.setParentWidget(&editor.mainForm());
        termination.setHandler([&editor](int) {
            editor.mainForm().endWithoutAsking();
            endNow();
        });
        editor.mainForm().show();
        app.exec();
        termination.setHandler([](int) { endNow(); });
        prompt.setParentWidget(nullptr);
    } catch (const std::exception& error) {
        prompt.showError(QString::fromUtf8(error.what()));
    } catch (...) {
        prompt.showError(QString());
    }
    // The editor and its connections are gone: the engine ends here, not in the exit handler.
    return EngineShutdown::finish(0);
}
