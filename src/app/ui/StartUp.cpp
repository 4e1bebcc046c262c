#include "app/ui/StartUp.h"

#include <QApplication>
#include <QMainWindow>

int StartUp::run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.show();
    app.exec();
    return 0;
}
