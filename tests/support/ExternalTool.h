#pragma once

#include <QString>
#include <QStringList>

// Runs a program (a Firebird tool, sha256sum, the import program) to its end and gives back
// what it said. The program inherits this process's environment, the engine mode included.
struct ToolResult
{
    int exitCode = -1; // -1 when it did not start, crashed or did not finish in time
    QString output;
    QString errors;
    // Both channels, for failure messages.
    std::string said() const { return (output + errors).toStdString(); }
};

ToolResult runTool(const QString& program, const QStringList& arguments, const QString& workingDirectory = QString(),
                   int timeoutMs = 300000);
