#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

class FbConnection;
class FbTransaction;

// Writes many rows of the same kind in few exchanges with the engine: one EXECUTE BLOCK with
// a fixed number of row slots, prepared once per connection and run once per filled batch.
// On an engine in this process (a database named without server) an exchange costs nothing,
// while a block of many slots takes tens of milliseconds to prepare on every new connection:
// there each row runs on its own through a block of one slot.
// Every value is bound as a parameter of the block (typed as declared); slots left over in
// the last batch are NULL and skipped. The statements of a row run in the order the rows
// were added, so generators and triggers see the same sequence as row-by-row statements.
//
//   FbRowBatch batch(connection, transaction,
//                    {"TYPE OF COLUMN TT_TASK_PARAMS.TASK", "TYPE OF COLUMN TT_TASK_PARAMS.NAME", ...},
//                    "insert into TT_TASK_PARAMS values (:V0, :V1, :V2);");
//   batch.add({bolt, name, value}); ...
//   batch.finish();
//
// `body` names the row's values :V0, :V1, ... (in the order of `types`); the first value
// of every row must not be NULL. It may declare nothing; `variables` adds local variable
// declarations ("A INTEGER") shared by the slots.
class FbRowBatch
{
public:
    FbRowBatch(FbConnection& connection, FbTransaction& transaction, const QStringList& types, const QString& body,
               const QStringList& variables = {}, int rowsPerBatch = 100);

    // Adds a row; runs the batch when it is full. Throws FbError.
    void add(const QVariantList& values);
    // Runs what is left. Throws FbError.
    void finish();
    // How many rows were written so far.
    int written() const { return m_written; }

    // The block's text for `rows` slots (for tests and the benchmark's floor).
    QString blockText(int rows) const;
    // How many rows one execution writes at most.
    int rowsPerBatch() const { return m_rowsPerBatch; }

private:
    void run();

    FbConnection& m_connection;
    FbTransaction& m_transaction;
    QStringList m_types;
    QString m_body;
    QStringList m_variables;
    int m_rowsPerBatch;
    QList<QVariantList> m_rows;
    int m_written = 0;
    QHash<int, QString> m_texts; // block texts by slot count, made once
};
