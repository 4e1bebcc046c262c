#pragma once

#include <QMap>
#include <QSet>
#include <QVariant>
#include <QVector>

class FbTransaction;

// The rows of the station that the job editor writes while a job is open, before it is
// saved: the job's bolts (BOLT), their markers (BOLTS_POSITION), the stored values of the
// given operations (AKTION_01) and the job's picture (PART). Read at one moment, they can
// be written back over what the database holds later for the same keys.
class JobStoredRows
{
public:
    // Throws FbError.
    static JobStoredRows read(FbTransaction& transaction, int part, const QSet<int>& bolts, const QSet<int>& operations);
    // Writes what differs from `now` (read later with the same keys) so that the database
    // holds these rows again. Throws FbError.
    void writeOver(FbTransaction& transaction, const JobStoredRows& now) const;

    int part() const { return m_part; }
    const QSet<int>& bolts() const { return m_bolts; }
    const QSet<int>& operations() const { return m_operations; }
    bool operator==(const JobStoredRows& other) const { return m_rows == other.m_rows; }

private:
    enum Table { Bolts, Markers, Operations, Picture, TableCount };
    using Rows = QMap<qint64, QVector<QVariant>>; // by key, every column of the table
    void readTable(FbTransaction& transaction, Table table, const QString& condition);

    int m_part = 0;
    QSet<int> m_bolts;
    QSet<int> m_operations;
    QVector<Rows> m_rows = QVector<Rows>(TableCount);
};
