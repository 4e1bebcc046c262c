#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class FbConnection;
class FbTransaction;

// Writes rows of several kinds in one exchange with a server: one EXECUTE BLOCK whose text
// does not depend on the number of rows, prepared once per connection. Each kind of row (a
// section) has one parameter that carries its rows packed one after another; the block reads
// them back value by value and runs the section's statements for each row. A block of row
// slots (FbRowBatch) takes longer to prepare the more slots it has, and a block may name
// only so many tables; this one stays small whatever it carries.
//
// Packing: a NULL value is "N", any other a token: the count of digits of its length, the
// length and the bytes ("15hello"; a whole number in decimal, a text in the connection's
// code page, a byte array as it is). The engine converts the bytes to the type declared for
// the value as it converts a parameter given as text, so a value is stored as the same value
// bound on its own would store it. A value declared DOUBLE PRECISION is packed as its sign
// and three whole numbers that the block multiplies out exactly (the same bits as the number
// bound on its own); there a text is refused. Other numbers with a fraction, dates and
// truth values are refused (FbError): their stored form would depend on a text conversion.
//
//   FbPackedBatch batch(connection, transaction,
//       {{{"INTEGER"}, "delete from TT_TASK_PARAMS where TASK = :V0;"},
//        {{"INTEGER", "TYPE OF COLUMN TT_TASK_PARAMS.NAME", ...}, "insert into TT_TASK_PARAMS values (:V0, :V1, :V2);"}});
//   batch.add(0, {bolt}); ... batch.add(1, {bolt, name, value}); ...
//   batch.finish();
//
// One execution runs its sections in order, each section's rows in the order added; a
// section whose packed rows would grow beyond one parameter's room runs what is gathered
// first. So a row runs after every row added before it to its own or an earlier section.
class FbPackedBatch
{
public:
    struct Section
    {
        QStringList types; // the declared types of :V0, :V1, ...
        QString body;      // the statements run for each row
    };

    // `variables` adds local variable declarations ("A INTEGER") shared by the sections.
    FbPackedBatch(FbConnection& connection, FbTransaction& transaction, const QList<Section>& sections,
                  const QStringList& variables = {});

    // Adds a row to a section. Throws FbError for a value that cannot be packed (or when a
    // full section runs and the engine refuses it).
    void add(int section, const QVariantList& values);
    // Runs what is gathered. Throws FbError.
    void finish();
    // Called once before the first execution when more executions follow it (a section
    // outgrew its room while rows were added). One execution takes effect whole or not at
    // all; a caller that needs several to do so sets its savepoint here.
    void setBeforeFirstOfSeveral(std::function<void()> hook) { m_beforeFirstOfSeveral = std::move(hook); }
    // How many rows were written so far.
    int written() const { return m_written; }
    // How many times the block ran so far.
    int executions() const { return m_executions; }

    QString blockText() const;
    // The most bytes one section carries in one execution.
    static constexpr int roomPerSection = 32000;

private:
    void run();

    FbConnection& m_connection;
    FbTransaction& m_transaction;
    QList<Section> m_sections;
    QStringList m_variables;
    QString m_text;
    QList<QByteArray> m_packed;
    int m_pendingRows = 0;
    int m_written = 0;
    int m_executions = 0;
    std::function<void()> m_beforeFirstOfSeveral;
};
