#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

class FbStatement;
class FbTransaction;

// The readable description of a station's configuration, read in one transaction (a read-only
// snapshot, so that every part of it belongs to the same committed state): the catalog tree
// and the recycle bin, the families with their models, members and barcode masks, every job
// with its bolts (markers, steps, properties), operations (targets, tool rows) and tightening
// sequence, the tool types with their parameters and the tools with their parameter values
// and programs. Pictures are not described; the backup beside the description holds them.
// Each table is read once. Throws FbError.
class StationDescription
{
public:
    explicit StationDescription(FbTransaction& transaction);

    // The save stamp of the last "save changes" (table IDENT), trimmed; empty when none.
    QString stamp();
    // The rows of table IDENT (the editor keeps one).
    int identRowCount();
    // The whole description; `stamp` and `databaseFile` are recorded in it.
    QJsonObject build(const QString& stamp, const QString& databaseFile);

    // Stage names of the stage codes -1, 0 and 1.
    static QString stageName(int stage);

private:
    QJsonObject catalog();
    QJsonArray families();
    QJsonArray jobs();
    QJsonArray toolTypes();
    QJsonArray tools();

    // Properties of jobs (TT_JOB_PARAMS), of bolts (TT_TASK_PARAMS) and of bolt steps
    // (TT_ACTION_PARAMS, keyed "bolt/step"); empty when the table does not exist.
    QHash<int, QJsonObject> keyedProperties(const QString& table, const QString& keyColumn);
    QHash<QString, QJsonObject> stepProperties();

    bool hasTable(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // The column's value as JSON: null, a number or text.
    static QJsonValue value(const FbStatement& row, int column);
    // AKTION.DESC: UTF-8 after a U+FEFF mark, else text in the database's code page.
    QString description(const FbStatement& row, int column) const;

    FbTransaction& m_transaction;
    QSet<QString> m_columns; // "TABLE.COLUMN" of every user table
};
