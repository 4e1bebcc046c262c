#include "station/Savepoint.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

Savepoint::Savepoint(FbTransaction& transaction, const char* name)
    : m_transaction(transaction), m_name(QString::fromLatin1(name))
{
    FbStatement(m_transaction, QStringLiteral("SAVEPOINT ") + m_name).execute();
    m_open = true;
}

Savepoint::~Savepoint()
{
    if (m_open)
        rollback();
}

void Savepoint::release()
{
    if (!m_open)
        return;
    FbStatement(m_transaction, QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY")).execute();
    m_open = false;
}

bool Savepoint::rollback() noexcept
{
    if (!m_open)
        return true;
    m_open = false;
    try {
        if (!m_transaction.isActive())
            return false;
        FbStatement(m_transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name).execute();
        // The savepoint outlives the rollback; it is not needed any more.
        FbStatement(m_transaction, QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY")).execute();
        return true;
    } catch (const FbError&) {
        return false;
    } catch (...) {
        return false;
    }
}
