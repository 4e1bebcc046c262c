#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QVariant>

#include <optional>

#include "firebird/FbError.h"

class TDBModule;

// The stored rows that opening a job reads: its tasks with their markers, its actions, its
// sequence, the other jobs that use its operation numbers, the task, action and job
// properties, its operations' values and their tool rows. They come from one statement
// (prepared once per connection) that also takes the job's sequence out of the transaction,
// so that a job opens in a few exchanges with a server.
struct StoredJobRows
{
    struct Action
    {
        int aktion = 0;
        int bolt = 0;
        int stage = 0; // STEP
        int var1 = 0;
        int var2 = 0;
        QString name;
        QByteArray description; // DESC as stored (UTF-8 with a mark, or older 8-bit text)
    };
    // An entry of the sequence: ABLAUF (empty when NULL) and its action.
    struct Step
    {
        std::optional<int> ablauf;
        int aktion = 0;
    };
    // A job other than this one whose actions name `number` (VAR1 or VAR2); no job (`job`
    // empty) for actions whose task or job is missing.
    struct User
    {
        int number = 0;
        std::optional<QString> job; // SHORT of the job
    };
    struct Property
    {
        int task = 0;
        std::optional<int> step; // empty: a task property
        QString name;
        QString value;
    };
    // A row of AKTION_02 of one of the job's operations (those with a row in AKTION_01), each
    // value as read (invalid for NULL).
    struct ToolRow
    {
        QVariant var2, tool, program, seq, bit, station;
    };

    QList<Action> actions;           // the actions of the job's tasks, by AKTION
    QList<Step> steps;               // each entry once, by ABLAUF (empty first), then AKTION
    QList<User> users;               // each number, job and job number once
    QHash<int, QString> operationNames; // NAME of AKTION_01 for the numbers among `users` that have a row
    QList<Property> properties;      // task and action properties of the job's tasks
    QList<QPair<QString, QString>> jobProperties; // name, value
    QList<ToolRow> toolRows;
    // The rows the job's task list (TDBModule::qryBolts) and its operations' values
    // (qrySollWerte) read with their own selects, in their columns and order.
    QVector<QVector<QVariant>> boltRows;
    QVector<QVector<QVariant>> targetRows;
    static QStringList boltColumns();
    static QStringList targetColumns();

    // Reads the rows of job `part` with the statement of this connection and, once every row
    // is read, takes the job's stored sequence, its actions and the tool rows of its own
    // operations out of the transaction (the editor writes them anew when the job is saved).
    // Throws FbError: TakingOutFailed when the rows were read and taking them out failed
    // (then nothing of it is taken out).
    static StoredJobRows read(TDBModule& db, int part);
    class TakingOutFailed : public FbError
    {
    public:
        explicit TakingOutFailed(const FbError& error) : FbError(error) {}
    };
    // The statement; every parameter is the job's PART.
    static QString sql();
};
