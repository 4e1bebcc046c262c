/*
 * Runs a program to its end and collects what it wrote on standard output and standard error,
 * killing it if it outlives the timeout. A program that cannot start within 30 s returns at once,
 * with only the reason in errors.
 */
#include "support/ExternalTool.h"

#include <QProcess>

ToolResult runTool(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                   int timeoutMs)
{
    ToolResult result;
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        result.errors = program + QStringLiteral(" did not start: ") + process.errorString();
        return result;
    }
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    // A crash or a timeout leaves exitCode at its default, while what the program said is still
    // returned.
    if (finished && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}
