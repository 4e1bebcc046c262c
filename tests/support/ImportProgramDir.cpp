/*
 * Builds a temporary program directory holding a copy of the built import program and a link to
 * the build's firebird folder, so each test can write its own ZarnImp.ini and run the program from
 * there.
 */
#include "support/ImportProgramDir.h"

#include "exporter/ImportCommandLine.h"

#include <QDir>
#include <QFile>

ImportProgramDir::ImportProgramDir()
{
    const QDir built(QStringLiteral(OGE_PROGRAM_DIR));
    // Valid only if the folder exists, the copy succeeds and the link is made, tried in that
    // order.
    m_valid = m_dir.isValid()
        && QFile::copy(built.filePath(ImportCommandLine::programFileName()), program())
        && QFile::link(built.filePath(QStringLiteral("firebird")), QDir(path()).filePath(QStringLiteral("firebird")));
}

QString ImportProgramDir::program() const
{
    return ImportCommandLine::programPath(path());
}

QString ImportProgramDir::iniPath() const
{
    return QDir(path()).filePath(QStringLiteral("ZarnImp.ini"));
}

bool ImportProgramDir::writeIni(const QString& text) const
{
    QFile ini(iniPath());
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(text.toUtf8()) >= 0;
}

ToolResult ImportProgramDir::run(const QStringList& arguments) const
{
    return runTool(program(), arguments);
}
