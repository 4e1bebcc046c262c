#pragma once

#include <array>
#include <memory>

class FbStatement;
class TDBModule;

// The statement pool: four statement objects on the session's main transaction, used one
// at a time by each live txQuery. Created before the database module and bound to it once
// that exists.
class TdmDBExt
{
public:
    static constexpr int poolSize = 4;

    TdmDBExt();
    ~TdmDBExt();

    void bind(TDBModule& db);
    TDBModule* dbModule() const { return m_db; }

    // The process-wide pool (the most recently created module).
    static TdmDBExt* instance();

    // Takes the first free statement; nullptr when all four are busy.
    FbStatement* acquire(int* slot);
    void release(int slot);
    int busyCount() const;

private:
    TDBModule* m_db = nullptr;
    std::array<std::unique_ptr<FbStatement>, poolSize> m_statements;
    std::array<bool, poolSize> m_busy{};
};
