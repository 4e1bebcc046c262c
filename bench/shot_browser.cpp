// Shows the SQL browser window on a database, with a statement typed and run, for a look
// at the window (screenshots). Usage: shot_browser <database.fdb> <sql> [seconds]
// The window stays open for the given seconds (default 20), then the program ends.

#include "base/ui/ClippedStyle.h"
#include "base/ProgramSettings.h"
#include "base/ui/MessageBoxPrompt.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "station/TDBModule.h"
#include "script/ui/TfrmBrowser.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: shot_browser <database.fdb> <sql> [seconds]\n");
        return 2;
    }
    MessageBoxPrompt prompt;
    ProgramSettings settings;
    TDBModule db(settings, QString(), prompt);
    try {
        FbConnection& conn = db.dbGraficInterface();
        conn.setDatabaseName(args.at(1));
        conn.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        conn.open();
        db.taGraficInterface().start();
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    TfrmBrowser browser(prompt, &db);
    prompt.setParentWidget(&browser);
    browser.move(40, 40);
    browser.show();
    browser.findChild<QPlainTextEdit*>(QStringLiteral("memoSQL"))->setPlainText(args.at(2));
    QTimer::singleShot(200, &browser, [&browser] { browser.btnExecuteClick(); });
    QTimer::singleShot(int(args.value(3, QStringLiteral("20")).toDouble() * 1000), &app, &QApplication::quit);
    return app.exec();
}
