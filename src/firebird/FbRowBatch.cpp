#include "firebird/FbRowBatch.h"

#include "firebird/DatabaseName.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"

#include <QRegularExpression>
#include <QtMath>

namespace {
// The engine takes statement texts of up to 64 KB.
constexpr int maxTextLength = 60000;
}

FbRowBatch::FbRowBatch(FbConnection& connection, FbTransaction& transaction, const QStringList& types,
                       const QString& body, const QStringList& variables, int rowsPerBatch)
    : m_connection(connection)
    , m_transaction(transaction)
    , m_types(types)
    , m_body(body)
    , m_variables(variables)
    , m_rowsPerBatch(qMax(1, rowsPerBatch))
{
    // Fewer slots when the text of so many would be too long.
    m_texts.insert(1, blockText(1));
    const int one = int(m_texts.value(1).size());
    const int two = int(blockText(2).size());
    const int perSlot = qMax(1, two - one);
    m_rowsPerBatch = qMax(1, qMin(m_rowsPerBatch, (maxTextLength - (one - perSlot)) / perSlot));
    if (DatabaseName::serverHost(connection.databaseName()).isEmpty())
        m_rowsPerBatch = 1;
}

QString FbRowBatch::blockText(int rows) const
{
    static const QRegularExpression value(QStringLiteral(":V(\\d+)\\b"));
    QStringList parameters;
    QString statements;
    for (int slot = 0; slot < rows; ++slot) {
        for (int i = 0; i < m_types.size(); ++i)
            parameters << QStringLiteral("V%1_%2 %3 = ?").arg(i).arg(slot).arg(m_types.at(i));
        QString body = m_body;
        body.replace(value, QStringLiteral(":V\\1_%1").arg(slot));
        statements += QStringLiteral("if (:V0_%1 is not null) then begin %2 end\n").arg(slot).arg(body);
    }
    QString declarations;
    for (const QString& variable : m_variables)
        declarations += QStringLiteral("declare variable %1;\n").arg(variable);
    return QStringLiteral("execute block (%1)\nas\n%2begin\n%3end")
        .arg(parameters.join(QStringLiteral(", ")), declarations, statements);
}

void FbRowBatch::add(const QVariantList& values)
{
    if (values.size() != m_types.size())
        throw FbError(QStringLiteral("A batch row has %1 values instead of %2.").arg(values.size()).arg(m_types.size()));
    if (values.first().isNull())
        throw FbError(QStringLiteral("The first value of a batch row is NULL."));
    m_rows.append(values);
    if (m_rows.size() >= m_rowsPerBatch)
        run();
}

void FbRowBatch::finish()
{
    if (!m_rows.isEmpty())
        run();
}

void FbRowBatch::run()
{
    // A batch of a few rows gets a block of its own size, one that is not full the next
    // power of two (the time a block takes to prepare grows faster than its slots); what is
    // left after full ones shares the full one, prepared already.
    int slotCount = int(m_rows.size());
    if (m_written > 0 && slotCount > 4)
        slotCount = m_rowsPerBatch;
    else if (slotCount > 4)
        slotCount = qMin(m_rowsPerBatch, int(qNextPowerOfTwo(quint32(slotCount - 1))));
    auto text = m_texts.find(slotCount);
    if (text == m_texts.end())
        text = m_texts.insert(slotCount, blockText(slotCount));
    FbStatement& st = m_connection.prepared(m_transaction, *text);
    st.clearParameters();
    const int columns = int(m_types.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        for (int i = 0; i < columns; ++i)
            st.setValue(row * columns + i, m_rows.at(row).at(i));
    }
    st.execute();
    m_written += int(m_rows.size());
    m_rows.clear();
}
