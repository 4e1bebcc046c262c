// Shows the Tools tab on a station database for a look at the window (not part of the test
// suite): the editor opens the database, enters the tab and focuses a tool; with an output
// file it saves a picture of the main window and ends, without one it stays open for
// `seconds` (for a screenshot of the whole screen).
// Usage: tools_shot <program dir> <ini> <copy of a station.fdb> <tool> [out.png | seconds]
#include "base/ui/ClippedStyle.h"
#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "base/PrintingPrompt.h"
#include "tools/ui/TToolsForm.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    if (argc < 5)
        return 2;
    PrintingPrompt prompt(stdout);
    prompt.setAnswers(true, false);
    EditorApp editor(prompt, QString::fromLocal8Bit(argv[1]), {QStringLiteral("editor")}, QString::fromLocal8Bit(argv[2]));
    editor.mainForm().resize(1400, 860);
    editor.mainForm().show();
    editor.mainForm().OpenChosenDatabase(QString::fromLocal8Bit(argv[3]), false);
    editor.mainForm().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(2);
    editor.toolsForm().FocusTool(QString::fromLocal8Bit(argv[4]).toInt());
    app.processEvents();
    const QString out = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    bool isSeconds = false;
    const int seconds = out.toInt(&isSeconds);
    if (!out.isEmpty() && !isSeconds) {
        editor.mainForm().grab().save(out);
        return 0;
    }
    QTimer::singleShot((isSeconds ? seconds : 20) * 1000, &app, &QApplication::quit);
    return app.exec();
}
