// The editor's own start (StartUp::run, as its main does), with one addition made from the
// outside: once the main window is up it opens the database named by the first argument, as
// "open" does, and prints "working". The test then sends the process a termination signal.
//   termination_probe <database>
#include "app/ui/StartUp.h"
#include "app/ui/TMainForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

void openWhenShown()
{
    QTimer::singleShot(0, [] {
        const QStringList arguments = QCoreApplication::arguments();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<TMainForm*>(window); main && arguments.size() > 1) {
                main->OpenChosenDatabase(arguments.at(1), false);
                std::printf("working\n");
                std::fflush(stdout);
                return;
            }
        }
        std::printf("no main window\n");
        std::fflush(stdout);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(openWhenShown)

int main(int argc, char** argv)
{
    return StartUp::run(argc, argv);
}
