// Shows the editor's top-level windows at the same time, with the program's application
// object, on the platform it is started on (the main window with a database open, the SQL
// browser, the name dialog and the copy dialog) and prints one line per window: its native
// window id in hex, a tab and the title the program gave it. Then waits until its standard
// input is closed.
//   window_probe <database> <program INI>
#include "app/ui/EditorApp.h"
#include "app/ui/EditorApplication.h"
#include "app/ui/TMainForm.h"
#include "base/PrintingPrompt.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/TNameDialogForm.h"
#include "script/ui/TfrmBrowser.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace {

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void print(QWidget& window)
{
    std::printf("0x%llx\t%s\n", static_cast<unsigned long long>(window.winId()), qPrintable(window.windowTitle()));
}

} // namespace

int main(int argc, char** argv)
{
    EditorApplication app(argc, argv); // the program's own application object
    if (argc < 3)
        return 2;
    PrintingPrompt prompt(stderr);
    EditorApp editor(prompt, QStringLiteral(OGE_PROGRAM_DIR), {QStringLiteral("editor")},
                     QString::fromLocal8Bit(argv[2]));
    TMainForm& main = editor.mainForm();
    main.show();
    main.OpenChosenDatabase(QString::fromLocal8Bit(argv[1]), false);
    QList<QWidget*> windows{&main, &editor.browser(), &editor.nameDialog(), &editor.copyGroupForm()};
    for (QWidget* window : windows)
        window->show();
    settle(500);
    for (QWidget* window : windows)
        print(*window);
    std::fflush(stdout);

    while (std::getchar() != EOF) {
    }
    for (QWidget* window : windows)
        window->hide();
    return 0;
}
