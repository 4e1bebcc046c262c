// Screenshot of the Families tab on a copy of the demo station (not part of the test suite).
// Usage: families_shot <program dir> <copy of demo.fdb> <out.png> [code for the barcode test]
//        [<out of an empty family.png>]
#include "base/ui/ClippedStyle.h"
#include "base/PrintingPrompt.h"
#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "catalog/ui/BarcodeTester.h"
#include "catalog/ui/FamiliesPage.h"
#include "catalog/ui/FamilyContentModel.h"
#include "catalog/ui/FamilyContentView.h"
#include "catalog/ui/FamilyListView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    if (argc < 4)
        return 2;
    PrintingPrompt prompt(stdout);
    prompt.setAnswers(true, false);
    EditorApp editor(prompt, QString::fromLocal8Bit(argv[1]), {QStringLiteral("editor")},
                     QString::fromLocal8Bit(argv[1]) + QStringLiteral("/operation_guide_editor.ini"));
    editor.mainForm().resize(1400, 800);
    editor.mainForm().show();
    editor.mainForm().OpenChosenDatabase(QString::fromLocal8Bit(argv[2]), false);
    auto* page = editor.mainForm().findChild<FamiliesPage*>(QStringLiteral("tabFamilies"));
    page->ExpandAll();
    page->contentView()->setCurrentIndex(page->contentModel()->index(1, 0));
    if (argc > 4)
        page->findChild<BarcodeTester*>(QStringLiteral("barcodeTester"))->codeField()->setText(QString::fromLocal8Bit(argv[4]));
    app.processEvents();
    editor.mainForm().grab().save(QString::fromLocal8Bit(argv[3]));
    if (argc > 5) { // a new, empty family: the hints of the empty views
        page->familyList()->NewFamily();
        app.processEvents();
        editor.mainForm().grab().save(QString::fromLocal8Bit(argv[5]));
    }
    return 0;
}
