#pragma once

#include <QString>
#include <memory>

class FbConnection;

// A transaction on a connection with the engine's default parameters (snapshot,
// read-write, wait). Statements that are open on it stay usable across the retaining
// commit and rollback.
class FbTransaction
{
public:
    explicit FbTransaction(FbConnection& connection);
    ~FbTransaction(); // rolls back if still active
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    void start();            // throws if the connection is closed or already active
    // A snapshot that only reads: it sees what was committed when it started and writes nothing.
    void startReadOnly();
    bool isActive() const;
    void commit();           // ends the transaction
    void rollback();         // ends the transaction
    void commitRetaining();  // keeps it active
    void rollbackRetaining();

    FbConnection& connection() const { return m_connection; }

    struct Impl;
    Impl* impl() const { return m_impl.get(); }

private:
    void begin(bool readOnly);

    FbConnection& m_connection;
    std::unique_ptr<Impl> m_impl;
};
