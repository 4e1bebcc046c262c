/*
 * Writes each line to the output or error stream at once and keeps a time-stamped copy for the log
 * file. Lines recorded before attachFile() wait in m_pending and are written to the file in order
 * once it opens.
 */
#include "exporter/ImportLog.h"

#include <QDateTime>

ImportLog::ImportLog(QTextStream& out, QTextStream& err)
    : m_out(out), m_err(err)
{
}

void ImportLog::info(const QString& line)
{
    m_out << line << Qt::endl;
    record(line);
}

void ImportLog::error(const QString& line)
{
    m_err << line << Qt::endl;
    record(QStringLiteral("error: ") + line);
}

void ImportLog::record(const QString& line)
{
    // The time is taken when the line is recorded, not when it reaches the file, so lines that
    // wait for the file keep the time they happened.
    const QString stamped = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line + QLatin1Char('\n');
    if (!m_file.isOpen()) {
        m_pending.append(stamped);
        return;
    }
    m_file.write(stamped.toUtf8());
    m_file.flush();
}

bool ImportLog::attachFile(const QString& path)
{
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    for (const QString& line : std::as_const(m_pending))
        m_file.write(line.toUtf8());
    m_pending.clear();
    m_file.flush();
    return true;
}
