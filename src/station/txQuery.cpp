/*
 * Runs one statement on a statement borrowed from the TdmDBExt pool and keeps it until the txQuery
 * is destroyed, reading result rows forward; any statement not starting with SELECT marks the
 * session's changes pending.
 */
#include "station/txQuery.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"

QString txQuery::normalised(const QString& statement)
{
    int start = 0;
    // Leading spaces and control characters are dropped so the SELECT test sees the keyword.
    while (start < statement.size() && statement.at(start).unicode() <= ' ')
        ++start;
    return statement.mid(start);
}

bool txQuery::marksModified(const QString& text)
{
    return text.left(6).toUpper() != QLatin1String("SELECT");
}

txQuery::txQuery(const QString& statement, const QVariantList& params)
{
    TdmDBExt* pool = TdmDBExt::instance();
    // An unset or unbound pool and four busy statements all throw the same FbError.
    if (!pool || !pool->dbModule())
        throw FbError(QStringLiteral("txQuery pool is empty!"));
    m_statement = pool->acquire(&m_slot);
    if (!m_statement)
        throw FbError(QStringLiteral("txQuery pool is empty!"));

    const QString text = normalised(statement);
    try {
        m_statement->prepare(text);
        for (int i = 0; i < params.size(); ++i)
            m_statement->setValue(i, params.at(i));
        m_statement->execute();
        // Queries and procedures with output parameters leave their first row current.
        m_eof = !(m_statement->columnCount() > 0 && m_statement->fetch());
    } catch (...) {
        // Any failure returns the slot before rethrowing, so the destructor finds no statement to
        // release.
        pool->release(m_slot);
        m_statement = nullptr;
        m_slot = -1;
        throw;
    }
    // Marked only after a successful execute.
    if (marksModified(text))
        pool->dbModule()->setDatabaseModified(true);
}

txQuery::~txQuery()
{
    if (m_statement)
        if (TdmDBExt* pool = TdmDBExt::instance())
            pool->release(m_slot);
}

void txQuery::next()
{
    // Once at the end, next() no longer fetches.
    if (!m_eof)
        m_eof = !m_statement->fetch();
}

int txQuery::integer(int column) const { return m_statement->integer(column); }
QString txQuery::text(int column) const { return m_statement->text(column); }
double txQuery::number(int column) const { return m_statement->number(column); }
QVariant txQuery::value(int column) const { return m_statement->value(column); }
bool txQuery::isNull(int column) const { return m_statement->isNull(column); }
