/*
 * Tracks the transactions and statements of one attachment so they can be ended in order.
 * FbTxState::abandon() rolls back, takes the state out of its session and clears pending work.
 * FbSession::close() notifies members, abandons the transactions and then detaches.
 */
#include "firebird/FbSession.h"

#include "firebird/FbStatus.h"

#include <algorithm>

FbTxState::~FbTxState()
{
    // Cleared first so that abandon() calling setPendingWork(false) reaches no callback.
    pendingWorkChanged = nullptr; // nobody to tell any more
    abandon();
}

void FbTxState::setPendingWork(bool pending)
{
    if (pendingWork == pending)
        return;
    pendingWork = pending;
    if (pendingWorkChanged)
        pendingWorkChanged(pending);
}

void FbTxState::abandon()
{
    if (handle) {
        FbStatus st;
        handle->rollback(st.get());
        // When rollback fails, the handle is released instead.
        if (st.failed())
            handle->release();
        handle = nullptr;
    }
    if (session) {
        // Moving the pointer out clears it before remove() and keeps the session alive during the
        // call.
        std::shared_ptr<FbSession> s = std::move(session);
        s->remove(this);
    }
    setPendingWork(false);
}

void FbSession::add(FbSessionMember* member)
{
    if (std::find(members.begin(), members.end(), member) == members.end())
        members.push_back(member);
}

void FbSession::remove(FbSessionMember* member)
{
    members.erase(std::remove(members.begin(), members.end(), member), members.end());
}

void FbSession::add(FbTxState* transaction)
{
    if (std::find(transactions.begin(), transactions.end(), transaction) == transactions.end())
        transactions.push_back(transaction);
}

void FbSession::remove(FbTxState* transaction)
{
    transactions.erase(std::remove(transactions.begin(), transactions.end(), transaction),
                       transactions.end());
}

void FbSession::notifyTransactionEnding(const FbTxState* transaction)
{
    // A copy, because members may remove themselves from the list while they are notified.
    const std::vector<FbSessionMember*> copy = members;
    for (FbSessionMember* m : copy)
        m->transactionEnding(transaction);
}

QString FbSession::close()
{
    // Statements and cursors first, then transactions, then the attachment.
    const std::vector<FbSessionMember*> memberCopy = members;
    for (FbSessionMember* m : memberCopy)
        m->sessionClosing();
    members.clear();
    const std::vector<FbTxState*> txCopy = transactions;
    // abandon() removes each transaction from the list, so the loop runs over a copy.
    for (FbTxState* t : txCopy)
        t->abandon();
    transactions.clear();

    QString error;
    if (attachment) {
        FbStatus st;
        attachment->detach(st.get());
        if (st.failed()) {
            error = st.error().text();
            // When detach fails, its error text is returned and the interface is released.
            attachment->release();
        }
        attachment = nullptr;
    }
    return error;
}
