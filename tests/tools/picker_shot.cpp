// Looks at the tool program picker: opens a job of a copy of demo.fdb in the real editor,
// expands its operations and saves the editor, then the picker for a tool pick and for an
// operation pick, as PNG files. Not a test.
//   picker_shot <output folder>
// The language follows LANGUAGE (en, de).
#include "base/ui/ClippedStyle.h"
#include "ShotTools.h"

#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "base/PrintingPrompt.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TEditForm.h"
#include "jobeditor/ui/TToolPrgForm.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace ShotTools;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString language = qEnvironmentVariable("LANGUAGE", QStringLiteral("en"));
    QTemporaryDir dir;
    const QString db = copyOfDemo(dir);
    QFile ini(dir.filePath(QStringLiteral("editor.ini")));
    if (ini.open(QIODevice::WriteOnly)) {
        QTextStream(&ini) << "[GLOBAL]\nNACHANZUG=1\nSOCKETS_IN_USE=1\nMULTIPLE_STATIONS=1\n";
        ini.close();
    }
    PrintingPrompt prompt(stdout);
    prompt.setAnswers(true, false);
    EditorApp editor(prompt, QStringLiteral(OGE_PROGRAM_DIR), {QStringLiteral("editor")}, ini.fileName());
    editor.mainForm().show();
    editor.mainForm().OpenChosenDatabase(db, false);

    TEditForm& form = editor.editForm();
    if (!form.PrepareJob(1006, QStringLiteral("Getriebegehäuse")))
        return 1;
    form.show();
    OperationList& operations = form.model().operations();
    for (int row = 0; row < operations.count(); ++row)
        operations.setExpanded(row, true);
    shoot(form, QStringLiteral("%1/picker_rows_%2.png").arg(out, language));

    TToolPrgForm& picker = editor.toolPrgForm();
    const auto shootPicker = [&](const QString& name) {
        QTimer::singleShot(300, &picker, [&picker, name] {
            shoot(picker, name);
            picker.cancelButton()->click();
        });
    };
    QTableView* tools = form.operationsGrid()->toolView(1);
    const QRect cell(tools->viewport()->mapToGlobal(QPoint(0, 0)), QSize(120, 20));
    shootPicker(QStringLiteral("%1/picker_tool_%2.png").arg(out, language));
    form.pickToolClick(1, 0, cell);
    shootPicker(QStringLiteral("%1/picker_operation_%2.png").arg(out, language));
    form.pickOperationClick(2, cell);
    form.done(2);
    return 0;
}
