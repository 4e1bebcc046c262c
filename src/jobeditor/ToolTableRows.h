#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

class FbTransaction;

// The rows of the station's tool tables (tools, tool types with their parameters and
// values, the programs of the tools, the tool rows of the operations), read at one moment.
// The tools window lent to the job editor's picker writes them while a job is open; a redo
// of the pick writes them back as they were after it.
class ToolTableRows
{
public:
    // Throws FbError.
    static ToolTableRows read(FbTransaction& transaction);
    // Every table whose rows differ from what the database holds now gets these rows again.
    // Throws FbError.
    void writeOver(FbTransaction& transaction) const;

    bool operator==(const ToolTableRows& other) const;

private:
    struct Table
    {
        QString name;
        QStringList columns;
        QVector<QVector<QVariant>> rows; // sorted, so that two readings compare equal
    };
    static Table readTable(FbTransaction& transaction, const QString& name);

    QVector<Table> m_tables;
};
