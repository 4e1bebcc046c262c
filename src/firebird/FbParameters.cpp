/*
 * Keeps parameter values set by index and turns them into an engine input message. build() takes
 * the statement's input description and replaces each non-null value's type with one that matches
 * the value's kind, so the engine converts from that type. It then fills a zeroed buffer at the
 * offsets the built metadata reports. A value bound to a blob parameter is first written as a new
 * blob in the given transaction, and its id is placed in the message. resize() and clear() drop
 * the metadata and the buffer, so these reflect the values only as of the last build().
 */
#include "firebird/FbParameters.h"

#include "firebird/FbStatus.h"
#include "firebird/TextCodec.h"

#include <cstring>

namespace {

// Blob bytes are written in pieces of at most this size: 150000 bytes go as 65535, 65535 and
// 18930.
constexpr unsigned kMaxSegment = 65535;
// A text or byte value longer than this many bytes makes build() throw instead of declaring a
// longer VARYING.
constexpr int kMaxVarchar = 32765;

template <typename T>
void put(unsigned char* buffer, unsigned offset, T value)
{
    // memcpy writes at any offset the metadata gives, without needing alignment for T.
    std::memcpy(buffer + offset, &value, sizeof value);
}

bool isTextType(unsigned type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}

// Releases a reference-counted interface when the scope ends.
template <typename T>
struct Releaser
{
    T* p;
    ~Releaser()
    {
        if (p)
            p->release();
    }
};

// Creates a blob in the transaction and writes the bytes in segments; empty bytes give an empty
// blob. If a segment fails, the blob is cancelled (released directly if the cancel also fails) and
// the engine's error is rethrown. Returns the id that goes into the message.
ISC_QUAD writeBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                   const QByteArray& bytes)
{
    ISC_QUAD id{};
    FbStatus st;
    Firebird::IBlob* blob = attachment->createBlob(st.get(), transaction, &id, 0, nullptr);
    st.check();
    for (qsizetype pos = 0; pos < bytes.size(); pos += kMaxSegment) {
        const unsigned n = static_cast<unsigned>(qMin<qsizetype>(kMaxSegment, bytes.size() - pos));
        blob->putSegment(st.get(), n, bytes.constData() + pos);
        if (st.failed()) {
            FbError error = st.error();
            FbStatus cancel;
            blob->cancel(cancel.get());
            if (cancel.failed())
                blob->release();
            throw error;
        }
    }
    blob->close(st.get()); // releases the interface on success
    if (st.failed()) {
        FbError error = st.error();
        blob->release();
        throw error;
    }
    return id;
}

} // namespace

FbParameters::~FbParameters()
{
    releaseMetadata();
}

void FbParameters::releaseMetadata()
{
    if (m_metadata) {
        m_metadata->release();
        m_metadata = nullptr;
    }
}

void FbParameters::resize(int count)
{
    releaseMetadata();
    m_buffer.clear();
    // A negative count gives no values, and every slot starts over as a default Value.
    m_values.assign(static_cast<size_t>(qMax(0, count)), Value());
}

void FbParameters::clear()
{
    // Keeps the parameter count but resets every value and drops what build() made.
    resize(count());
}

FbParameters::Value& FbParameters::at(int index)
{
    if (index < 0 || index >= count())
        throw FbError(QStringLiteral("Parameter index %1 is out of range (the statement has %2 parameters).")
                          .arg(index)
                          .arg(count()));
    return m_values[static_cast<size_t>(index)];
}

void FbParameters::setNull(int index)
{
    at(index) = Value();
}

void FbParameters::setInteger(int index, Kind kind, qint64 value)
{
    Value& v = at(index);
    // Resetting first keeps no field of an earlier kind, such as old text, behind the new value.
    v = Value();
    v.kind = kind;
    v.integer = value;
}

void FbParameters::setDouble(int index, double value)
{
    Value& v = at(index);
    v = Value();
    v.kind = Kind::Double;
    v.real = value;
}

void FbParameters::setText(int index, const QString& value)
{
    Value& v = at(index);
    v = Value();
    v.kind = Kind::Text;
    v.text = value;
}

void FbParameters::setBytes(int index, const QByteArray& value)
{
    Value& v = at(index);
    v = Value();
    v.kind = Kind::Bytes;
    v.bytes = value;
}

void FbParameters::setTimestamp(int index, const QDateTime& value)
{
    // An invalid date-time is bound as NULL rather than as a timestamp.
    if (!value.isValid()) {
        setNull(index);
        return;
    }
    Value& v = at(index);
    v = Value();
    v.kind = Kind::Timestamp;
    v.timestamp = value;
}

void FbParameters::setBoolean(int index, bool value)
{
    // Kept as the integer 1 or 0 with its own kind, so build() can send it as BOOLEAN or as
    // SMALLINT.
    setInteger(index, Kind::Boolean, value ? 1 : 0);
}

void FbParameters::build(Firebird::IMessageMetadata* statementInput, Firebird::IAttachment* attachment,
                         Firebird::ITransaction* transaction, const TextCodec& codec)
{
    releaseMetadata();
    m_buffer.clear();
    // With no input description or no values, the metadata stays null and the buffer empty.
    if (!statementInput || m_values.empty())
        return;

    FbStatus st;
    const unsigned n = statementInput->getCount(st.get());
    st.check();
    if (n != m_values.size())
        throw FbError(QStringLiteral("The statement expects %1 parameters, %2 were prepared.").arg(n).arg(m_values.size()));

    // Bytes of text values (and of any value bound to a blob parameter).
    std::vector<QByteArray> bytes(n);
    std::vector<bool> toBlob(n, false);
    Releaser<Firebird::IMetadataBuilder> builder{statementInput->getBuilder(st.get())};
    st.check();
    Firebird::IMetadataBuilder* b = builder.p;
    for (unsigned i = 0; i < n; ++i) {
        const Value& v = m_values[i];
        if (v.kind == Kind::Null)
            continue;
        // Clearing the low bit drops the engine's nullable marker, so the type compares equal to
        // the plain type codes.
        const unsigned target = statementInput->getType(st.get(), i) & ~1u;
        st.check();
        auto declare = [&](unsigned type, unsigned length) {
            b->setType(st.get(), i, type);
            st.check();
            b->setLength(st.get(), i, length);
            st.check();
            b->setScale(st.get(), i, 0);
            st.check();
        };
        // A blob target keeps its declared type. The value becomes bytes: a double with 17
        // significant digits (0.1 gives "0.10000000000000001"), a timestamp as text down to
        // milliseconds, and an integer or truth value in decimal.
        if (target == SQL_BLOB) {
            // Every value bound to a blob is stored as the blob's bytes.
            toBlob[i] = true;
            if (v.kind == Kind::Bytes)
                bytes[i] = v.bytes;
            else if (v.kind == Kind::Text)
                bytes[i] = codec.encode(v.text);
            else if (v.kind == Kind::Double)
                bytes[i] = QByteArray::number(v.real, 'g', 17);
            else if (v.kind == Kind::Timestamp)
                bytes[i] = v.timestamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
            else
                bytes[i] = QByteArray::number(v.integer);
            continue;
        }
        switch (v.kind) {
        case Kind::Null:
            break;
        case Kind::Int16:
            declare(SQL_SHORT, sizeof(ISC_SHORT));
            break;
        case Kind::Int32:
            declare(SQL_LONG, sizeof(ISC_LONG));
            break;
        case Kind::Int64:
            declare(SQL_INT64, sizeof(ISC_INT64));
            break;
        case Kind::Double:
            declare(SQL_DOUBLE, sizeof(double));
            break;
        case Kind::Timestamp:
            declare(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
            break;
        case Kind::Boolean:
            // A truth value goes as BOOLEAN only to a BOOLEAN target; otherwise it goes as
            // SMALLINT 1 or 0 for the engine to convert.
            if (target == SQL_BOOLEAN)
                declare(SQL_BOOLEAN, 1);
            else
                declare(SQL_SHORT, sizeof(ISC_SHORT));
            break;
        case Kind::Text:
        case Kind::Bytes: {
            bytes[i] = v.kind == Kind::Text ? codec.encode(v.text) : v.bytes;
            if (bytes[i].size() > kMaxVarchar)
                throw FbError(QStringLiteral("The value of parameter %1 is too long (%2 bytes).")
                                  .arg(i)
                                  .arg(bytes[i].size()));
            // An empty value still declares length 1, while the length written into the message is
            // 0.
            declare(SQL_VARYING, static_cast<unsigned>(qMax<qsizetype>(1, bytes[i].size())));
            if (!isTextType(target)) {
                // A text target keeps its own character set, so encoded text is read in it.
                b->setCharSet(st.get(), i, 0); // NONE: the bytes as given
                st.check();
            }
            break;
        }
        }
    }
    m_metadata = b->getMetadata(st.get());
    st.check();

    const unsigned length = m_metadata->getMessageLength(st.get());
    st.check();
    // The buffer is sized to the built message and zeroed before any field is written.
    m_buffer.assign(length, 0);
    unsigned char* buf = m_buffer.data();
    for (unsigned i = 0; i < n; ++i) {
        const Value& v = m_values[i];
        const unsigned nullOffset = m_metadata->getNullOffset(st.get(), i);
        st.check();
        const unsigned offset = m_metadata->getOffset(st.get(), i);
        st.check();
        const unsigned type = m_metadata->getType(st.get(), i) & ~1u;
        st.check();
        // Every parameter gets its null indicator: -1 for NULL, 0 otherwise.
        put<ISC_SHORT>(buf, nullOffset, v.kind == Kind::Null ? -1 : 0);
        if (v.kind == Kind::Null)
            continue;
        if (toBlob[i]) {
            put(buf, offset, writeBlob(attachment, transaction, bytes[i]));
            continue;
        }
        switch (type) {
        case SQL_SHORT:
            put<ISC_SHORT>(buf, offset, static_cast<ISC_SHORT>(v.integer));
            break;
        case SQL_LONG:
            put<ISC_LONG>(buf, offset, static_cast<ISC_LONG>(v.integer));
            break;
        case SQL_INT64:
            put<ISC_INT64>(buf, offset, v.integer);
            break;
        case SQL_DOUBLE:
            put<double>(buf, offset, v.real);
            break;
        case SQL_BOOLEAN:
            put<unsigned char>(buf, offset, v.integer ? 1 : 0);
            break;
        case SQL_TIMESTAMP: {
            // The time is converted to local time before encoding. encodeTime takes tenths of a
            // millisecond, so 123 ms is passed as 1230.
            const QDateTime local = v.timestamp.toLocalTime();
            const QDate d = local.date();
            const QTime t = local.time();
            Firebird::IUtil* util = FbApi::util();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = util->encodeDate(d.year(), d.month(), d.day());
            ts.timestamp_time = util->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
            put(buf, offset, ts);
            break;
        }
        case SQL_VARYING: {
            // A VARYING field is a 2-byte length followed by that many bytes.
            put<ISC_USHORT>(buf, offset, static_cast<ISC_USHORT>(bytes[i].size()));
            if (!bytes[i].isEmpty())
                std::memcpy(buf + offset + sizeof(ISC_USHORT), bytes[i].constData(), bytes[i].size());
            break;
        }
        default:
            throw FbError(QStringLiteral("Parameter %1 has a type this layer cannot send (%2).").arg(i).arg(type));
        }
    }
}
