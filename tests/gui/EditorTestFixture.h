#pragma once

#include "ScriptedPrompt.h"
#include "app/ui/EditorApp.h"
#include "app/ui/TMainForm.h"
#include "station/TDBModule.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Runs `step` once the modal dialog `dialog` is shown (from inside its event loop).
inline void whenShown(QDialog* dialog, std::function<void()> step)
{
    auto* timer = new QTimer(dialog);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, step] {
        if (!dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step();
    });
    timer->start();
}

// A real editor (all windows and modules, created in their order) on the offscreen
// platform, with the program's real directory (embedded engine, language files), a
// private program INI and private user settings. Databases are fresh copies of the
// files the build made beside the program.
class EditorTest : public ::testing::Test
{
public:
    QAction* action(const char* name) const
    {
        return m_app->mainForm().findChild<QAction*>(QString::fromLatin1(name));
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("user")));
        qputenv("LANGUAGE", "en");
        writeIni(QString());
    }

    void TearDown() override
    {
        if (m_app) {
            m_app->mainForm().hide();
            m_app.reset();
        }
    }

    void writeIni(const QString& globalLines)
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream(&ini) << "[GLOBAL]\n" << globalLines;
    }

    QString iniPath() const { return m_dir.filePath(QStringLiteral("editor.ini")); }

    EditorApp& start(const QStringList& arguments = {QStringLiteral("editor")})
    {
        m_app = std::make_unique<EditorApp>(prompt, QStringLiteral(OGE_PROGRAM_DIR), arguments, iniPath());
        m_app->mainForm().show();
        return *m_app;
    }

    // "Database" -> "open" with `path` chosen in the open dialog.
    void openThroughMenu(const QString& path)
    {
        prompt.answerOpenFile(path);
        action("mnuOpen")->trigger();
    }

    // A fresh copy of a database made by the build (basic.fdb, demo.fdb).
    QString copyOf(const QString& name, const QString& as = QString())
    {
        const QString target = m_dir.filePath(as.isEmpty() ? name : as);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QDir(QStringLiteral(OGE_PROGRAM_DIR)).filePath(name), target)) << name.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    TMainForm& main() const { return m_app->mainForm(); }
    TDBModule& db() const { return m_app->dbModule(); }

    ScriptedPrompt prompt;
    QTemporaryDir m_dir;
    std::unique_ptr<EditorApp> m_app;
};
