#pragma once

#include "firebird/TextCodec.h"

#include <firebird/Interface.h>

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

struct FbSession;

// The engine transaction behind an FbTransaction. Shared with the statements that run in
// it, so that a statement never points at a transaction object that is gone.
struct FbTxState
{
    Firebird::ITransaction* handle = nullptr;
    std::shared_ptr<FbSession> session; // set while active
    // Counts what may have changed the transaction's work: its start and end, retaining
    // commits and rollbacks, and every statement run in it that is not a query.
    quint64 changeSerial = 0;
    // A statement that writes (insert, update, delete, DDL, a procedure, a generator) ran
    // since the transaction started or last committed or rolled back.
    bool pendingWork = false;
    std::function<void(bool)> pendingWorkChanged; // told when pendingWork changes
    ~FbTxState();
    // Ends the transaction without asking: rollback, else just drop the handle. Never throws.
    void abandon();
    void setPendingWork(bool pending);
};

// A statement's view of the session: told when its transaction ends and when the
// attachment goes away, so it can drop its engine handles in time.
class FbSessionMember
{
public:
    virtual void transactionEnding(const FbTxState* transaction) = 0;
    virtual void sessionClosing() = 0;

protected:
    ~FbSessionMember() = default;
};

// One attachment and everything started on it. The connection owns one per open();
// transactions and statements share it, so each can find out that it was closed.
struct FbSession
{
    Firebird::IAttachment* attachment = nullptr;
    std::shared_ptr<TextCodec> codec;
    std::vector<FbTxState*> transactions; // active ones
    std::vector<FbSessionMember*> members;

    FbSession() = default;
    ~FbSession() { close(); }
    FbSession(const FbSession&) = delete;
    FbSession& operator=(const FbSession&) = delete;

    bool isOpen() const { return attachment != nullptr; }
    void add(FbSessionMember* member);
    void remove(FbSessionMember* member);
    void add(FbTxState* transaction);
    void remove(FbTxState* transaction);
    // Lets the statements of the transaction close their cursors.
    void notifyTransactionEnding(const FbTxState* transaction);
    // Releases every statement, rolls back every transaction still active and detaches.
    // Returns the text of a detach error; never throws.
    QString close();
};
