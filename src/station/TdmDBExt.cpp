/*
 * Pools statement objects: the most recently constructed instance registers itself as the
 * process-wide one, bind gives each slot a new statement on the module's main transaction and
 * clears all busy flags, and acquire and release hand slots out and back.
 */
#include "station/TdmDBExt.h"

#include "firebird/FbStatement.h"
#include "station/TDBModule.h"

namespace {
TdmDBExt* s_instance = nullptr;
}

TdmDBExt::TdmDBExt()
{
    s_instance = this;
}

TdmDBExt::~TdmDBExt()
{
    if (s_instance == this)
        s_instance = nullptr;
}

TdmDBExt* TdmDBExt::instance()
{
    return s_instance;
}

void TdmDBExt::bind(TDBModule& db)
{
    m_db = &db;
    for (auto& statement : m_statements)
        statement = std::make_unique<FbStatement>(db.taGraficInterface());
    m_busy.fill(false);
}

FbStatement* TdmDBExt::acquire(int* slot)
{
    for (int i = 0; i < poolSize; ++i) {
        // Before bind every slot is null, so acquire answers nullptr.
        if (!m_busy[i] && m_statements[i]) {
            m_busy[i] = true;
            *slot = i;
            return m_statements[i].get();
        }
    }
    return nullptr;
}

void TdmDBExt::release(int slot)
{
    if (slot < 0 || slot >= poolSize)
        return;
    if (m_statements[slot])
        m_statements[slot]->close();
    m_busy[slot] = false;
}

int TdmDBExt::busyCount() const
{
    int n = 0;
    for (bool busy : m_busy)
        n += busy ? 1 : 0;
    return n;
}
