#include "EngineFloor.h"

#include "firebird/FbConnection.h"
#include "firebird/FbConnectionImpl.h"
#include "firebird/FbError.h"
#include "firebird/FbStatus.h"
#include "firebird/FbTransaction.h"
#include "firebird/FbTransactionImpl.h"

#include <cstring>

namespace {

Firebird::IAttachment* attachmentOf(FbTransaction& transaction)
{
    FbConnection::Impl* impl = transaction.connection().impl();
    if (!impl->session || !impl->session->attachment)
        throw FbError(QStringLiteral("not attached"));
    return impl->session->attachment;
}

Firebird::ITransaction* handleOf(FbTransaction& transaction)
{
    Firebird::ITransaction* handle = transaction.impl()->state->handle;
    if (!handle)
        throw FbError(QStringLiteral("the transaction is not active"));
    return handle;
}

} // namespace

FloorStatement::FloorStatement(FbTransaction& transaction, const QByteArray& sql)
    : m_attachment(attachmentOf(transaction)), m_transaction(handleOf(transaction))
{
    FbStatus st;
    m_statement = m_attachment->prepare(st.get(), m_transaction, 0, sql.constData(), 1,
                                        Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    m_inMeta = m_statement->getInputMetadata(st.get());
    st.check();
    m_outMeta = m_statement->getOutputMetadata(st.get());
    st.check();
    m_in.resize(m_inMeta->getMessageLength(st.get()));
    m_out.resize(m_outMeta->getMessageLength(st.get()) + 8);
    const unsigned columns = m_outMeta->getCount(st.get());
    for (unsigned c = 0; c < columns; ++c) {
        if ((m_outMeta->getType(st.get(), c) & ~1u) == SQL_BLOB) {
            m_blobOffsets.push_back(m_outMeta->getOffset(st.get(), c));
            m_nullOffsets.push_back(m_outMeta->getNullOffset(st.get(), c));
        }
    }
    m_blobBuffer.resize(64 * 1024);
}

FloorStatement::~FloorStatement()
{
    FbStatus st;
    if (m_statement)
        m_statement->free(st.get());
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
}

void FloorStatement::writeParameters(const std::vector<QVariant>& parameters)
{
    FbStatus st;
    const unsigned count = m_inMeta->getCount(st.get());
    for (unsigned i = 0; i < count && i < parameters.size(); ++i) {
        const QVariant& v = parameters[i];
        unsigned char* p = m_in.data() + m_inMeta->getOffset(st.get(), i);
        auto* null = reinterpret_cast<short*>(m_in.data() + m_inMeta->getNullOffset(st.get(), i));
        *null = v.isValid() ? 0 : -1;
        if (!v.isValid())
            continue;
        const unsigned length = m_inMeta->getLength(st.get(), i);
        switch (m_inMeta->getType(st.get(), i) & ~1u) {
        case SQL_SHORT: { const qint16 x = qint16(v.toInt()); std::memcpy(p, &x, 2); break; }
        case SQL_LONG: { const qint32 x = v.toInt(); std::memcpy(p, &x, 4); break; }
        case SQL_INT64: { const qint64 x = v.toLongLong(); std::memcpy(p, &x, 8); break; }
        case SQL_DOUBLE: { const double x = v.toDouble(); std::memcpy(p, &x, 8); break; }
        case SQL_FLOAT: { const float x = v.toFloat(); std::memcpy(p, &x, 4); break; }
        case SQL_VARYING: {
            const QByteArray text = v.toByteArray().left(int(length));
            const quint16 n = quint16(text.size());
            std::memcpy(p, &n, 2);
            std::memcpy(p + 2, text.constData(), n);
            break;
        }
        case SQL_TEXT: {
            const QByteArray text = v.toByteArray().left(int(length));
            std::memset(p, ' ', length);
            std::memcpy(p, text.constData(), size_t(text.size()));
            break;
        }
        default:
            throw FbError(QStringLiteral("parameter type not handled by the floor"));
        }
    }
}

void FloorStatement::readBlob(const ISC_QUAD& id)
{
    FbStatus st;
    ISC_QUAD blobId = id;
    Firebird::IBlob* blob = m_attachment->openBlob(st.get(), m_transaction, &blobId, 0, nullptr);
    st.check();
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(st.get(), unsigned(m_blobBuffer.size()), m_blobBuffer.data(), &got);
        if (result == Firebird::IStatus::RESULT_NO_DATA || st.failed())
            break;
        m_bytes += got;
    }
    blob->close(st.get());
}

int FloorStatement::run(const std::vector<QVariant>& parameters, int maxRows)
{
    return runEach(parameters, {}, maxRows);
}

int FloorStatement::runEach(const std::vector<QVariant>& parameters, const std::function<void()>& perRow, int maxRows)
{
    FbStatus st;
    writeParameters(parameters);
    const unsigned type = m_statement->getType(st.get());
    if (type != isc_info_sql_stmt_select && type != isc_info_sql_stmt_select_for_upd) {
        m_statement->execute(st.get(), m_transaction, m_inMeta, m_in.data(), nullptr, nullptr);
        st.check();
        return 1;
    }
    Firebird::IResultSet* cursor =
        m_statement->openCursor(st.get(), m_transaction, m_inMeta, m_in.data(), m_outMeta, 0);
    st.check();
    int rows = 0;
    while ((maxRows < 0 || rows < maxRows) && cursor->fetchNext(st.get(), m_out.data()) == Firebird::IStatus::RESULT_OK) {
        ++rows;
        m_bytes += m_out[0];
        for (size_t b = 0; b < m_blobOffsets.size(); ++b) {
            short null = 0;
            std::memcpy(&null, m_out.data() + m_nullOffsets[b], sizeof null);
            if (!null) {
                ISC_QUAD id;
                std::memcpy(&id, m_out.data() + m_blobOffsets[b], sizeof id);
                readBlob(id);
            }
        }
        if (perRow)
            perRow();
    }
    st.check();
    cursor->close(st.get());
    return rows;
}

void floorExecute(FbTransaction& transaction, const QByteArray& sql)
{
    FbStatus st;
    attachmentOf(transaction)->execute(st.get(), handleOf(transaction), 0, sql.constData(), 1, nullptr, nullptr,
                                       nullptr, nullptr);
    st.check();
}
