#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

// What the import program does, line by line: printed (failures on the error channel) and,
// once the export folder is known, appended with date and time to the log file there. Lines
// written before the file is attached are written to it when it is.
class ImportLog
{
public:
    ImportLog(QTextStream& out, QTextStream& err);

    void info(const QString& line);
    void error(const QString& line);
    // Appends to `path` from now on (and the lines so far). False when it cannot be opened;
    // the lines are then only printed.
    bool attachFile(const QString& path);

private:
    void record(const QString& line);

    QTextStream& m_out;
    QTextStream& m_err;
    QFile m_file;
    QStringList m_pending;
};
