// Screenshots of the main window at 1280 x 1024 on a copy of the demo station, with a change
// pending (the status line and the title's mark), one per tab (not part of the test suite).
// Usage: status_shot <out prefix>   (writes <prefix>-families.png, -jobs.png, -tools.png)
// The language follows LANGUAGE as in the editor.
#include "base/ui/ClippedStyle.h"
#include "ShotTools.h"

#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "base/PrintingPrompt.h"
#include "firebird/FbStatement.h"
#include "station/TDBModule.h"

#include <QApplication>
#include <QTabWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    if (argc < 2)
        return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    PrintingPrompt prompt(stdout);
    prompt.setAnswers(true, false);
    EditorApp editor(prompt, QStringLiteral(OGE_PROGRAM_DIR), {QStringLiteral("editor")},
                     QStringLiteral(OGE_PROGRAM_DIR "/operation_guide_editor.ini"));
    TMainForm& main = editor.mainForm();
    main.setGeometry(0, 0, 1280, 1024);
    main.show();
    main.OpenChosenDatabase(ShotTools::copyOfDemo(dir), false);
    main.saveChangesClick();
    FbStatement(editor.dbModule().taGraficInterface(), QStringLiteral("update PART set SHORT = SHORT where PART = 0"))
        .execute();
    auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("tabs"));
    const struct {
        int index;
        const char* name;
    } pages[] = {{0, "families"}, {1, "jobs"}, {2, "tools"}};
    for (const auto& page : pages) {
        tabs->setCurrentIndex(page.index);
        ShotTools::shoot(main, prefix + QStringLiteral("-") + QString::fromLatin1(page.name) + QStringLiteral(".png"));
    }
    return 0;
}
