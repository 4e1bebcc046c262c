#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The import program: "[import=<database>]" writes the export package of the database's last
// save (ExportPackage); "[distribute=<database>]" does the same and copies the package to every
// station folder of section DISTRIBUTE of its INI (ZarnImp.ini beside it). It prints what it
// does and keeps the log file ZarnImp.log in the export folder. Runs of one database take
// turns (a lock file in the export folder).
class ImportProgram
{
public:
    enum ExitCode { Success = 0, Failure = 1, Usage = 2 };

    ImportProgram(const QString& programDir, QTextStream& out, QTextStream& err);

    // `arguments` without the program's name.
    int run(const QStringList& arguments);

    static inline const QString logFileName = QStringLiteral("ZarnImp.log");
    static inline const QString lockFileName = QStringLiteral("ZarnImp.lock");

private:
    QString m_programDir;
    QTextStream& m_out;
    QTextStream& m_err;
};
