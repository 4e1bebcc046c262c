// Looks at the Jobs tab: opens a copy of demo.fdb in the real editor, drives a few states
// and saves the main window as PNG files. Not a test.
//   jobs_screenshot <output folder>
#include "base/ui/ClippedStyle.h"
#include "base/PrintingPrompt.h"
#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/JobsPage.h"
#include "station/TDBModule.h"

#include <QAction>
#include <QApplication>
#include "ShotTools.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

using namespace ShotTools;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString db = copyOfDemo(dir);

    PrintingPrompt prompt(stdout);
    prompt.setAnswers(true, false);
    EditorApp editor(prompt, QStringLiteral(OGE_PROGRAM_DIR), {QStringLiteral("editor")},
                     dir.filePath(QStringLiteral("editor.ini")));
    TMainForm& main = editor.mainForm();
    main.resize(1280, 820);
    main.show();
    shoot(main, out + QStringLiteral("/jobs_nodb.png"));
    main.OpenChosenDatabase(db, false);
    // Index 1 of the tab widget named "tabs" is selected before the page is looked up, and that
    // page is then used for all later steps, so the jobs_top shot shows the catalog that
    // OpenChosenDatabase has just loaded.
    main.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    auto* page = main.findChild<JobsPage*>();
    shoot(main, out + QStringLiteral("/jobs_top.png"));
    // Triggering mnuRepository before the jobs_bin shot, then mnuImages, switches the panel and
    // leaves it on images for the later shots.
    main.findChild<QAction*>(QStringLiteral("mnuRepository"))->trigger();
    shoot(main, out + QStringLiteral("/jobs_bin.png"));
    main.findChild<QAction*>(QStringLiteral("mnuImages"))->trigger();

    CardModel* model = page->cardModel();
    // Selecting the name cell of the row the model reports for part 200 and then opening it as a
    // catalog entry moves the view inside that entry, where part 1007 is selected before the
    // jobs_group shot.
    page->cardView()->setCurrentIndex(model->index(model->rowOfPart(200), model->nameColumn()));
    page->OpenCatalogEntry();
    page->cardView()->setCurrentIndex(model->index(model->rowOfPart(1007), model->nameColumn()));
    shoot(main, out + QStringLiteral("/jobs_group.png"));

    page->cardView()->setCurrentIndex(model->index(model->rowOfPart(210), model->nameColumn()));
    // Inline editing of the current cell stays open for the jobs_editing shot; endEdit closes it
    // before the window hides.
    page->cardView()->edit(page->cardView()->currentIndex());
    shoot(main, out + QStringLiteral("/jobs_editing.png"));
    page->cardView()->endEdit();
    main.hide();
    return 0;
}
