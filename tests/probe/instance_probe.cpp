// A stand-in for a second start of the editor: claims the single-instance guard the way
// the editor does and prints what a person would have been shown.
//   instance_probe hold   claims the guard, prints "claimed" and waits until killed
//   instance_probe        claims the guard and prints "claimed", or prints the refusal
#include "base/PrintingPrompt.h"
#include "app/ui/StartUp.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PrintingPrompt prompt(stdout, PrintingPrompt::Style::Plain);
    const bool hold = argc > 1 && QByteArray(argv[1]) == "hold";
    const QString programDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!StartUp::claimSingleInstance(prompt, programDir))
        return 0;
    std::printf("claimed\n");
    std::fflush(stdout);
    while (hold)
        QThread::sleep(1);
    return 0;
}
