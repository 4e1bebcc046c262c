#pragma once

#include "support/ExternalTool.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A program directory of its own for the import program: a copy of the built program, the
// engine configuration of the build (a link), and an INI written by the test.
class ImportProgramDir
{
public:
    ImportProgramDir();

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString program() const;
    QString iniPath() const;
    // Writes ZarnImp.ini with these lines.
    bool writeIni(const QString& text) const;
    // Runs the program with `arguments` to its end.
    ToolResult run(const QStringList& arguments) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
