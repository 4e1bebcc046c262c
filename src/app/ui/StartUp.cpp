#include "app/ui/StartUp.h"

#include "base/ProgramSettings.h"
#include "app/SingleInstanceGuard.h"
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
#include <exception>
#include <memory>

namespace {

SingleInstanceGuard& guard()
{
    static SingleInstanceGuard instance;
    return instance;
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

    const QString programDir = programDirectory();
    // Before the first database call: the engine mode the import program shares.
    EngineRoot::select(programDir);
    if (!claimSingleInstance(prompt, programDir))
        return 0;

    try {
        EditorApp editor(prompt, programDir, QCoreApplication::arguments(),
                         programIniPath(QCoreApplication::applicationFilePath()));
        prompt.setParentWidget(&editor.mainForm());
        editor.mainForm().show();
        app.exec();
        prompt.setParentWidget(nullptr);
    } catch (const std::exception& error) {
        prompt.showError(QString::fromUtf8(error.what()));
    } catch (...) {
        prompt.showError(QString());
    }
    // The editor and its connections are gone: the engine ends here, not in the exit handler.
    return EngineShutdown::finish(0);
}
