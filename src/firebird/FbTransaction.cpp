#include "firebird/FbTransaction.h"

#include "firebird/FbConnectionImpl.h"
#include "firebird/FbStatus.h"
#include "firebird/FbTransactionImpl.h"
#include "firebird/FbXpb.h"

namespace {

FbTxState& activeState(const FbTransaction& tr)
{
    FbTxState& state = *tr.impl()->state;
    if (!state.handle)
        throw FbError(QStringLiteral("The transaction is not active."));
    if (!state.session || !state.session->isOpen())
        throw FbError(QStringLiteral("The database connection is closed."));
    return state;
}

} // namespace

FbTransaction::FbTransaction(FbConnection& connection)
    : m_connection(connection)
    , m_impl(std::make_unique<Impl>())
{
}

FbTransaction::~FbTransaction()
{
    FbTxState& state = *m_impl->state;
    if (state.session)
        state.session->notifyTransactionEnding(&state);
    state.abandon();
}

void FbTransaction::start()
{
    begin(false);
}

void FbTransaction::startReadOnly()
{
    begin(true);
}

void FbTransaction::begin(bool readOnly)
{
    FbTxState& state = *m_impl->state;
    if (state.handle)
        throw FbError(QStringLiteral("The transaction is already active."));
    FbConnection::Impl* conn = m_connection.impl();
    if (!conn || !conn->session || !conn->session->isOpen())
        throw FbError(QStringLiteral("The database connection is closed."));
    FbStatus st;
    Firebird::ITransaction* handle = nullptr;
    if (readOnly) {
        FbXpb tpb(FbXpb::Transaction);
        tpb.addTag(isc_tpb_concurrency);
        tpb.addTag(isc_tpb_read);
        tpb.addTag(isc_tpb_wait);
        handle = conn->session->attachment->startTransaction(st.get(), tpb.length(), tpb.buffer());
    } else {
        // No parameter block: the engine's defaults (snapshot, read-write, wait).
        handle = conn->session->attachment->startTransaction(st.get(), 0, nullptr);
    }
    st.check();
    state.handle = handle;
    state.session = conn->session;
    state.session->add(&state);
}

bool FbTransaction::isActive() const
{
    const FbTxState& state = *m_impl->state;
    return state.handle && state.session && state.session->isOpen();
}

void FbTransaction::commit()
{
    FbTxState& state = activeState(*this);
    state.session->notifyTransactionEnding(&state);
    FbStatus st;
    state.handle->commit(st.get());
    st.check(); // still active after a failed commit: the caller may roll back
    state.handle = nullptr; // released by a successful commit
    std::shared_ptr<FbSession> session = std::move(state.session);
    session->remove(&state);
}

void FbTransaction::rollback()
{
    FbTxState& state = activeState(*this);
    state.session->notifyTransactionEnding(&state);
    FbStatus st;
    state.handle->rollback(st.get());
    st.check();
    state.handle = nullptr;
    std::shared_ptr<FbSession> session = std::move(state.session);
    session->remove(&state);
}

void FbTransaction::commitRetaining()
{
    FbTxState& state = activeState(*this);
    FbStatus st;
    state.handle->commitRetaining(st.get());
    st.check();
}

void FbTransaction::rollbackRetaining()
{
    FbTxState& state = activeState(*this);
    FbStatus st;
    state.handle->rollbackRetaining(st.get());
    st.check();
}
