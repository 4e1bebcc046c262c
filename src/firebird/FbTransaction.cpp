#include "firebird/FbTransaction.h"

#include "firebird/FbConnectionImpl.h"
#include "firebird/FbStatus.h"
#include "firebird/FbTransactionImpl.h"
#include "firebird/FbXpb.h"

#include <QByteArray>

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

// Transaction parameters: snapshot, read-write, and the wait for locked rows.
QByteArray parameterBlock(int lockTimeout)
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(isc_tpb_write));
    tpb.append(char(isc_tpb_concurrency));
    if (lockTimeout == 0) {
        tpb.append(char(isc_tpb_nowait));
        return tpb;
    }
    tpb.append(char(isc_tpb_wait));
    if (lockTimeout > 0) {
        // The value follows as a length byte and a little-endian integer.
        const quint32 value = quint32(lockTimeout);
        tpb.append(char(isc_tpb_lock_timeout));
        tpb.append(char(4));
        for (int shift = 0; shift < 32; shift += 8)
            tpb.append(char((value >> shift) & 0xFF));
    }
    return tpb;
}

} // namespace

FbTransaction::FbTransaction(FbConnection& connection)
    : m_connection(connection)
    , m_impl(std::make_unique<Impl>())
{
}

FbTransaction::~FbTransaction()
{
    abandon();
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
        // Without a limit no parameter block is needed: the engine's defaults are the same.
        const QByteArray tpb = m_lockTimeout < 0 ? QByteArray() : parameterBlock(m_lockTimeout);
        handle = conn->session->attachment->startTransaction(
            st.get(), static_cast<unsigned>(tpb.size()),
            tpb.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(tpb.constData()));
    }
    st.check();
    ++state.changeSerial;
    state.handle = handle;
    state.session = conn->session;
    state.session->add(&state);
    state.setPendingWork(false);
}

bool FbTransaction::hasPendingWork() const
{
    return m_impl->state->pendingWork;
}

void FbTransaction::setPendingWork(bool pending)
{
    m_impl->state->setPendingWork(pending);
}

void FbTransaction::setPendingWorkListener(std::function<void(bool)> listener)
{
    m_impl->state->pendingWorkChanged = std::move(listener);
}

void FbTransaction::setLockTimeout(int seconds)
{
    m_lockTimeout = seconds < 0 ? -1 : seconds;
}

bool FbTransaction::isActive() const
{
    const FbTxState& state = *m_impl->state;
    return state.handle && state.session && state.session->isOpen();
}

void FbTransaction::commit()
{
    FbTxState& state = activeState(*this);
    ++state.changeSerial;
    state.session->notifyTransactionEnding(&state);
    FbStatus st;
    state.handle->commit(st.get());
    st.check(); // still active after a failed commit: the caller may roll back
    state.handle = nullptr; // released by a successful commit
    std::shared_ptr<FbSession> session = std::move(state.session);
    session->remove(&state);
    state.setPendingWork(false);
}

void FbTransaction::rollback()
{
    FbTxState& state = activeState(*this);
    ++state.changeSerial;
    state.session->notifyTransactionEnding(&state);
    FbStatus st;
    state.handle->rollback(st.get());
    st.check();
    state.handle = nullptr;
    std::shared_ptr<FbSession> session = std::move(state.session);
    session->remove(&state);
    state.setPendingWork(false);
}

void FbTransaction::commitRetaining()
{
    FbTxState& state = activeState(*this);
    ++state.changeSerial;
    FbStatus st;
    state.handle->commitRetaining(st.get());
    st.check();
    state.setPendingWork(false);
}

void FbTransaction::rollbackRetaining()
{
    FbTxState& state = activeState(*this);
    ++state.changeSerial;
    FbStatus st;
    state.handle->rollbackRetaining(st.get());
    st.check();
    state.setPendingWork(false);
}

void FbTransaction::abandon()
{
    FbTxState& state = *m_impl->state;
    ++state.changeSerial;
    if (state.session)
        state.session->notifyTransactionEnding(&state);
    state.abandon();
}

quint64 FbTransaction::changeSerial() const
{
    return m_impl->state->changeSerial;
}
