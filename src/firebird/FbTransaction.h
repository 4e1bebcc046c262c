#pragma once

#include <QString>
#include <functional>
#include <memory>

class FbConnection;

// A transaction on a connection: snapshot, read-write, and by default waiting without limit
// for rows that another transaction has locked (the engine's defaults). Statements that are
// open on it stay usable across the retaining commit and rollback.
class FbTransaction
{
public:
    explicit FbTransaction(FbConnection& connection);
    ~FbTransaction(); // rolls back if still active
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    // How long a statement waits for a row that another transaction has locked before it
    // fails with a lock conflict: -1 without limit (the default), 0 not at all, else seconds.
    // Takes effect at the next start().
    void setLockTimeout(int seconds);
    int lockTimeout() const { return m_lockTimeout; }

    void start();            // throws if the connection is closed or already active
    // A snapshot that only reads: it sees what was committed when it started and writes nothing.
    void startReadOnly();
    bool isActive() const;
    void commit();           // ends the transaction
    void rollback();         // ends the transaction
    void commitRetaining();  // keeps it active
    void rollbackRetaining();
    // Ends the transaction whatever happens: rolls it back, and when that fails too, lets go
    // of it (the engine rolls it back when the attachment ends). Never throws.
    void abandon();

    // Whether work is pending: a statement that writes (insert, update, delete, DDL, a
    // procedure, a generator) ran in the transaction since it started or was last committed
    // or rolled back (retaining or not). A write undone by a rollback to a savepoint still
    // counts: the flag says that changes may be pending.
    bool hasPendingWork() const;
    // For writes that do not go through a statement of this layer; false forgets them.
    void setPendingWork(bool pending);
    // Told each time hasPendingWork() changes (not when it is set to what it already is).
    void setPendingWorkListener(std::function<void(bool)> listener);

    FbConnection& connection() const { return m_connection; }

    // Grows with every start, end, retaining commit or rollback of the transaction and with
    // every statement run in it that opens no cursor (anything that may write or end the
    // transaction's work). Equal values mean nothing was written in between.
    quint64 changeSerial() const;

    struct Impl;
    Impl* impl() const { return m_impl.get(); }

private:
    void begin(bool readOnly);

    FbConnection& m_connection;
    std::unique_ptr<Impl> m_impl;
    int m_lockTimeout = -1;
};
