#pragma once

#include <QString>
#include <QStringList>

#include "exporter/ExportPackage.h"

class QTextStream;

// The import program: "[import=<database>]" writes the export package of the database's last
// save (ExportPackage); "[distribute=<database>]" does the same and copies the package to every
// station folder of section DISTRIBUTE of its INI (ZarnImp.ini beside it). It prints what it
// does and keeps the log file ZarnImp.log in the export folder. Runs of one database take
// turns (a lock file in the export folder). "[diff=<package1>,<package2>]" prints what changed
// from one package to the other (StationDiff) and touches nothing.
class ImportProgram
{
public:
    enum ExitCode { Success = 0, Failure = 1, Usage = 2 };

    ImportProgram(const QString& programDir, QTextStream& out, QTextStream& err);

    // `arguments` without the program's name.
    int run(const QStringList& arguments);
    // The station check whose text each new package holds; none by default.
    void setStationCheck(ExportPackage::StationCheckText check) { m_stationCheck = std::move(check); }

    static inline const QString logFileName = QStringLiteral("ZarnImp.log");
    static inline const QString lockFileName = QStringLiteral("ZarnImp.lock");

private:
    int diff(const QString& first, const QString& second);

    QString m_programDir;
    ExportPackage::StationCheckText m_stationCheck;
    QTextStream& m_out;
    QTextStream& m_err;
};
