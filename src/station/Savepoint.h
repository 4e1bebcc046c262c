#pragma once

#include <QString>

class FbTransaction;

// A savepoint in a transaction, for a command made of several statements that must take
// effect together or not at all: everything done after it is undone by rollback(), or when
// it goes out of scope without release(). The transaction itself stays active either way.
// The name is a fixed word of the program (it is written into the statement).
class Savepoint
{
public:
    Savepoint(FbTransaction& transaction, const char* name); // throws FbError
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // Keeps what was done since the savepoint; throws FbError.
    void release();
    // Undoes what was done since the savepoint; answers whether that worked.
    bool rollback() noexcept;

private:
    FbTransaction& m_transaction;
    QString m_name;
    bool m_open = false;
};
