#include "RawFloor.h"

#include "firebird/FbStatus.h"
#include "firebird/FbXpb.h"

#include <QFile>

#include <cstring>

using namespace Firebird;

struct RawFloor::Impl
{
    struct Statement
    {
        IStatement* handle = nullptr;
        IMessageMetadata* input = nullptr;
        IMessageMetadata* output = nullptr;
        std::vector<unsigned char> in, out;
        std::vector<unsigned> intOffsets, intNulls, intTypes;
        std::vector<unsigned> blobOffsets, blobNulls;
        std::vector<unsigned> outOffsets, outNulls;
    };
    IAttachment* attachment = nullptr;
    ITransaction* transaction = nullptr;
    std::vector<Statement> statements;
};

namespace {

void bindIntegers(RawFloor::Impl::Statement& s, const std::vector<int>& parameters)
{
    for (size_t i = 0; i < s.intOffsets.size(); ++i) {
        const int value = i < parameters.size() ? parameters[i] : 0;
        const short notNull = 0;
        std::memcpy(s.in.data() + s.intNulls[i], &notNull, sizeof notNull);
        if (s.intTypes[i] == SQL_INT64) {
            const qint64 wide = value;
            std::memcpy(s.in.data() + s.intOffsets[i], &wide, sizeof wide);
        } else if (s.intTypes[i] == SQL_SHORT) {
            const short narrow = short(value);
            std::memcpy(s.in.data() + s.intOffsets[i], &narrow, sizeof narrow);
        } else {
            std::memcpy(s.in.data() + s.intOffsets[i], &value, sizeof value);
        }
    }
}

} // namespace

RawFloor::RawFloor(const QString& path) : m_impl(std::make_unique<Impl>())
{
    FbXpb dpb(FbXpb::Attachment);
    dpb.addString(isc_dpb_user_name, "SYSDBA");
    dpb.addString(isc_dpb_password, "masterkey");
    dpb.addString(isc_dpb_lc_ctype, "NONE");
    FbStatus st;
    const QByteArray name = QFile::encodeName(path);
    m_impl->attachment = FbApi::provider()->attachDatabase(st.get(), name.constData(), dpb.length(), dpb.buffer());
    st.check();
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
    m_impl->transaction = m_impl->attachment->startTransaction(st.get(), sizeof tpb, tpb);
    st.check();
}

RawFloor::~RawFloor()
{
    FbStatus st;
    for (Impl::Statement& s : m_impl->statements) {
        if (s.input)
            s.input->release();
        if (s.output)
            s.output->release();
        if (s.handle)
            s.handle->free(st.get());
        st.clear();
    }
    if (m_impl->transaction)
        m_impl->transaction->commit(st.get());
    st.clear();
    if (m_impl->attachment)
        m_impl->attachment->detach(st.get());
}

int RawFloor::prepare(const QString& sql)
{
    FbStatus st;
    Impl::Statement s;
    const QByteArray text = sql.toUtf8();
    s.handle = m_impl->attachment->prepare(st.get(), m_impl->transaction, unsigned(text.size()), text.constData(), 1,
                                           IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    s.input = s.handle->getInputMetadata(st.get());
    st.check();
    s.output = s.handle->getOutputMetadata(st.get());
    st.check();
    s.in.resize(s.input->getMessageLength(st.get()));
    for (unsigned i = 0; i < s.input->getCount(st.get()); ++i) {
        s.intOffsets.push_back(s.input->getOffset(st.get(), i));
        s.intNulls.push_back(s.input->getNullOffset(st.get(), i));
        s.intTypes.push_back(s.input->getType(st.get(), i) & ~1u);
    }
    s.out.resize(s.output->getMessageLength(st.get()));
    for (unsigned i = 0; i < s.output->getCount(st.get()); ++i) {
        s.outOffsets.push_back(s.output->getOffset(st.get(), i));
        s.outNulls.push_back(s.output->getNullOffset(st.get(), i));
        if ((s.output->getType(st.get(), i) & ~1u) == SQL_BLOB) {
            s.blobOffsets.push_back(s.output->getOffset(st.get(), i));
            s.blobNulls.push_back(s.output->getNullOffset(st.get(), i));
        }
    }
    st.check();
    m_impl->statements.push_back(std::move(s));
    return int(m_impl->statements.size()) - 1;
}

int RawFloor::run(int statement, const std::vector<int>& parameters, bool blobs, qint64* bytes)
{
    const Impl::Statement& s = m_impl->statements.at(size_t(statement));
    qint64 read = 0;
    std::vector<unsigned char> segment(65535);
    FbStatus st;
    const int rows = run(statement, parameters, [&](const unsigned char* message) {
        if (!blobs)
            return;
        for (size_t b = 0; b < s.blobOffsets.size(); ++b) {
            short isNull = 0;
            std::memcpy(&isNull, message + s.blobNulls[b], sizeof isNull);
            if (isNull)
                continue;
            ISC_QUAD id;
            std::memcpy(&id, message + s.blobOffsets[b], sizeof id);
            IBlob* blob = m_impl->attachment->openBlob(st.get(), m_impl->transaction, &id, 0, nullptr);
            st.check();
            unsigned length = 0;
            for (;;) {
                const int result = blob->getSegment(st.get(), unsigned(segment.size()), segment.data(), &length);
                if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT)
                    break;
                read += length;
            }
            blob->close(st.get());
            st.clear();
        }
    });
    if (bytes)
        *bytes = read;
    return rows;
}

int RawFloor::run(int statement, const std::vector<int>& parameters,
                  const std::function<void(const unsigned char* message)>& row)
{
    Impl::Statement& s = m_impl->statements.at(size_t(statement));
    bindIntegers(s, parameters);
    FbStatus st;
    IResultSet* cursor = s.handle->openCursor(st.get(), m_impl->transaction, s.input, s.in.data(), s.output, 0);
    st.check();
    int rows = 0;
    while (cursor->fetchNext(st.get(), s.out.data()) == IStatus::RESULT_OK) {
        ++rows;
        row(s.out.data());
    }
    st.check();
    cursor->close(st.get());
    st.check();
    return rows;
}

unsigned RawFloor::columnOffset(int statement, int column) const
{
    return m_impl->statements.at(size_t(statement)).outOffsets.at(size_t(column));
}

unsigned RawFloor::nullOffset(int statement, int column) const
{
    return m_impl->statements.at(size_t(statement)).outNulls.at(size_t(column));
}

int RawFloor::askCreationStamp()
{
    static const unsigned char items[] = {isc_info_creation_date, isc_info_end};
    unsigned char answer[64] = {};
    FbStatus st;
    m_impl->attachment->getInfo(st.get(), sizeof items, items, sizeof answer, answer);
    st.check();
    return answer[0] == isc_info_creation_date ? int(answer[1]) : 0;
}
