// Looks at the job editor: opens every job of a copy of demo.fdb in the real editor at the
// design size and at the minimum size and saves the window as PNG files. Not a test.
//   job_editor_shot <output folder> [part [statements file]]
// A statements file (one SQL statement a line) changes the copy before the jobs are opened,
// to look at jobs whose stored rows another program left unusual.
// The language follows LANGUAGE (en, de).
#include "base/ui/ClippedStyle.h"
#include "base/PrintingPrompt.h"
#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/JobRenumbering.h"
#include "jobeditor/ui/TEditForm.h"
#include "station/TDBModule.h"

#include <QApplication>
#include <QComboBox>
#include "ShotTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

using namespace ShotTools;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const int only = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    QTemporaryDir dir;
    const QString db = copyOfDemo(dir);
    QFile ini(dir.filePath(QStringLiteral("editor.ini")));
    if (ini.open(QIODevice::WriteOnly)) {
        QTextStream(&ini) << "[GLOBAL]\nNACHANZUG=1\nSOCKETS_IN_USE=1\nPOSITION_ENCODER_IN_USE=1\n"
                          << "[JOB PROPERTY NAMES]\nzeichnungsnr=text\ntaktzeit=int\n"
                          << "[TASK PROPERTY NAMES]\nschraube=text\n"
                          << "[ACTION PROPERTY NAMES]\nhinweis=text\n";
        ini.close();
    }

    PrintingPrompt prompt(stdout);
    prompt.setAnswers(true, false);
    EditorApp editor(prompt, QStringLiteral(OGE_PROGRAM_DIR), {QStringLiteral("editor")}, ini.fileName());
    TMainForm& main = editor.mainForm();
    main.show();
    main.OpenChosenDatabase(db, false);
    if (argc > 3) {
        QFile statements(QString::fromLocal8Bit(argv[3]));
        if (statements.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QStringList lines = QString::fromUtf8(statements.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& line : lines) {
                FbStatement change(editor.dbModule().taGraficInterface(), line);
                change.execute();
            }
            editor.dbModule().taGraficInterface().commitRetaining();
        }
    }
    const QString language = qEnvironmentVariable("LANGUAGE", QStringLiteral("en"));

    QList<QPair<int, QString>> jobs;
    FbStatement st(editor.dbModule().taGraficInterface(),
                   QStringLiteral("select PART, SHORT, NAME from PART where NODE = 1 order by PART"));
    st.execute();
    while (st.fetch())
        jobs.append({st.integer(0), st.text(2).trimmed()});

    TEditForm& form = editor.editForm();
    for (const auto& [part, name] : jobs) {
        if (only != 0 && part != only)
            continue;
        if (!form.PrepareJob(part, name))
            continue;
        form.show();

        for (const QSize size : {QSize(1280, 1024), QSize(1046, 712), QSize(865, 637)}) {
            form.resize(size);
            shoot(form, QStringLiteral("%1/%2_%3_%4.png").arg(out, name, language).arg(size.width()));
        }
        form.resize(1046, 712);
        // The final-torque view of the same job.
        QComboBox* stages = form.stageSelector();
        stages->setCurrentIndex(2);
        emit stages->activated(2);
        shoot(form, QStringLiteral("%1/%2_%3_final.png").arg(out, name, language));
        // Renumbering by clicks, after the first bolt was clicked.
        form.renumbering().Start();
        if (!form.model().boltMarkers().empty())
            form.renumbering().Click(form.model().boltMarkers().rbegin()->first);
        shoot(form, QStringLiteral("%1/%2_%3_renumber.png").arg(out, name, language));
        form.renumbering().Cancel();
        form.done(2);
    }
    main.hide();
    return 0;
}
