// Shows the editor's top-level windows at the same time, with the program's application
// object, on the platform it is started on (the main window with a database open, the SQL
// browser, the name dialog and the copy dialog) and prints one line per window: its native
// window id in hex, a tab and the title the program gave it (with the mark of a modified
// window as it is shown). Then reads commands from its standard input until it is closed,
// each answered with the main window's line:
//   change   a statement writes in the main transaction
//   save     "save changes"
//   window_probe <database> <program INI>
#include "app/ui/EditorApp.h"
#include "app/ui/EditorApplication.h"
#include "app/ui/TMainForm.h"
#include "base/PrintingPrompt.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbStatement.h"
#include "script/ui/TfrmBrowser.h"
#include "station/TDBModule.h"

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

// The title with "[*]" shown as the window shows it: "*" while modified, else nothing.
QString shownTitle(const QWidget& window)
{
    QString title = window.windowTitle();
    title.replace(QStringLiteral("[*][*]"), QStringLiteral("\x01"));
    title.replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
    return title.replace(QStringLiteral("\x01"), QStringLiteral("[*]"));
}

void print(QWidget& window)
{
    std::printf("0x%llx\t%s\n", static_cast<unsigned long long>(window.winId()), qPrintable(shownTitle(window)));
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

    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const QByteArray command = QByteArray(line).trimmed();
        if (command == "change")
            FbStatement(editor.dbModule().taGraficInterface(), QStringLiteral("update PART set SHORT = SHORT where PART = 0"))
                .execute();
        else if (command == "save")
            main.saveChangesClick();
        settle(300);
        print(main);
        std::fflush(stdout);
    }
    for (QWidget* window : windows)
        window->hide();
    return 0;
}
