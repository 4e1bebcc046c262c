/*
 * Reads one fetched row out of a statement's output message and converts its columns to Qt values.
 * reset() copies each column's type, scale, length and offsets from the metadata and sizes the
 * buffer to the message length. The caller fetches into buffer() and then calls setCurrent(); from
 * then on, column() admits reads until invalidate() or the next reset(). Each accessor goes
 * through column() and isNull(), then decodes the bytes at the column's offset by engine type.
 * Blob columns are opened through the attachment and transaction given to setCurrent(), read
 * segment by segment, and cached per column until the row changes.
 */
#include "firebird/FbRow.h"

#include "firebird/FbStatus.h"
#include "firebird/TextCodec.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Copies the bytes instead of casting the pointer, so the value may lie at any offset in the
// message whatever T's alignment.
template <typename T>
T get(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

double powerOfTen(int exponent)
{
    return std::pow(10.0, exponent);
}

template <typename T>
QString shortest(T value)
{
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same value:
    // 0.1f gives "0.1", not "0.100000001".
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, static_cast<qsizetype>(result.ptr - buf));
}

// 12345 with scale -2 gives "123.45": exact, no detour through a double.
QString scaledText(qint64 raw, int scale)
{
    // A scale of zero or more multiplies by a power of ten: 123 with scale 2 gives "12300". Zero
    // stays "0" with no trailing zeros.
    if (scale >= 0) {
        QString s = QString::number(raw);
        if (raw != 0)
            s += QString(scale, QLatin1Char('0'));
        return s;
    }
    const bool negative = raw < 0;
    // The magnitude as unsigned, so that the smallest int64 does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(raw) : quint64(raw);
    // Padding to -scale + 1 digits keeps one digit before the point: 5 with scale -2 becomes
    // "005", then "0.05".
    QString digits = QString::number(magnitude).rightJustified(-scale + 1, QLatin1Char('0'));
    // The point goes -scale places from the right: "12345" has size 5, so with scale -2 it is
    // inserted at 3, giving "123.45".
    digits.insert(digits.size() + scale, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

QDateTime toDateTime(const ISC_TIMESTAMP& ts)
{
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, frac = 0;
    Firebird::IUtil* util = FbApi::util();
    util->decodeDate(ts.timestamp_date, &y, &mo, &d);
    util->decodeTime(ts.timestamp_time, &h, &mi, &s, &frac);
    // The engine's time fraction counts ten-thousandths of a second; dividing by 10 gives
    // milliseconds and drops the last digit.
    return QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(frac / 10)));
}

QDate toDate(ISC_DATE date)
{
    unsigned y = 0, mo = 0, d = 0;
    FbApi::util()->decodeDate(date, &y, &mo, &d);
    return QDate(int(y), int(mo), int(d));
}

QTime toTime(ISC_TIME time)
{
    unsigned h = 0, mi = 0, s = 0, frac = 0;
    FbApi::util()->decodeTime(time, &h, &mi, &s, &frac);
    return QTime(int(h), int(mi), int(s), int(frac / 10));
}

QString timeText(const QTime& t)
{
    // Milliseconds are shown only when they are not zero.
    return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

FbError notConvertible(const QString& column, const QString& what)
{
    return FbError(QStringLiteral("The value of column %1 cannot be read as %2.").arg(column, what));
}

} // namespace

FbRow::~FbRow()
{
    reset(nullptr);
}

void FbRow::reset(Firebird::IMessageMetadata* metadata)
{
    // Drops the current row and its blob cache first, so nothing reads the old buffer with the new
    // columns.
    invalidate();
    m_columns.clear();
    m_buffer.clear();
    if (m_metadata)
        m_metadata->release();
    m_metadata = nullptr;
    if (!metadata)
        return;

    FbStatus st;
    const unsigned n = metadata->getCount(st.get());
    st.check();
    // With no columns, no reference is taken: metadata() stays null and buffer() answers null.
    if (n == 0)
        return;
    for (unsigned i = 0; i < n; ++i) {
        Column c;
        c.name = QString::fromUtf8(metadata->getAlias(st.get(), i));
        st.check();
        // The alias is preferred; the field name is used when the alias is empty.
        if (c.name.isEmpty()) {
            c.name = QString::fromUtf8(metadata->getField(st.get(), i));
            st.check();
        }
        c.type = metadata->getType(st.get(), i) & ~1u; // without the old "nullable" bit
        st.check();
        c.subType = metadata->getSubType(st.get(), i);
        st.check();
        c.scale = metadata->getScale(st.get(), i);
        st.check();
        c.length = metadata->getLength(st.get(), i);
        st.check();
        c.offset = metadata->getOffset(st.get(), i);
        st.check();
        c.nullOffset = metadata->getNullOffset(st.get(), i);
        st.check();
        m_columns.push_back(c);
    }
    const unsigned length = metadata->getMessageLength(st.get());
    st.check();
    // Zeroed so that every null indicator reads as not NULL until a row is fetched.
    m_buffer.assign(length, 0);
    // The reference is held until the next reset(); the destructor releases it through
    // reset(nullptr).
    metadata->addRef();
    m_metadata = metadata;
}

void FbRow::invalidate()
{
    m_hasRow = false;
    // Clearing these makes openBlob() refuse once the transaction is gone, even if the buffer
    // still holds blob ids.
    m_attachment = nullptr;
    m_transaction = nullptr;
    m_blobs.clear();
}

void FbRow::setCurrent(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
{
    // The blob cache is keyed by column index only, so it must be emptied for each new row.
    m_blobs.clear();
    m_attachment = attachment;
    m_transaction = transaction;
    m_hasRow = true;
}

QStringList FbRow::names() const
{
    QStringList list;
    for (const Column& c : m_columns)
        list << c.name;
    return list;
}

int FbRow::indexOf(const QString& name) const
{
    // Names compare case-insensitively; with duplicate names the first column wins; -1 when none
    // matches.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

const FbRow::Column& FbRow::column(int index) const
{
    // The range is checked before the row, so a bad index is reported even when there is no row.
    if (index < 0 || index >= count())
        throw FbError(QStringLiteral("Column index %1 is out of range (the statement has %2 columns).")
                          .arg(index)
                          .arg(count()));
    if (!m_hasRow)
        throw FbError(QStringLiteral("There is no current row: the statement was not executed, "
                                     "or fetch() was not called or reached the end."));
    return m_columns[static_cast<size_t>(index)];
}

bool FbRow::isNull(int index) const
{
    const Column& c = column(index);
    // Each column's null indicator is a short at its own offset; any nonzero value means NULL.
    return get<ISC_SHORT>(m_buffer.data() + c.nullOffset) != 0;
}

bool FbRow::isIntegral(const Column& c) const
{
    return c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64;
}

qint64 FbRow::rawInteger(const Column& c) const
{
    switch (c.type) {
    case SQL_SHORT:
        return get<ISC_SHORT>(data(c));
    case SQL_LONG:
        return get<ISC_LONG>(data(c));
    default:
        // Any other type is read as INT64; callers reach this only for integral columns.
        return get<ISC_INT64>(data(c));
    }
}

qint64 FbRow::int64(int index) const
{
    const Column& c = column(index);
    if (isNull(index))
        return 0;
    // Only unscaled integers are returned exactly. A scaled integer goes through number() and is
    // rounded, so 12345 with scale -2 gives 123.
    if (isIntegral(c) && c.scale == 0)
        return rawInteger(c);
    if (c.type == SQL_BOOLEAN)
        return get<unsigned char>(data(c)) ? 1 : 0;
    if (c.type == SQL_TEXT || c.type == SQL_VARYING || c.type == SQL_BLOB) {
        const QByteArray s = bytes(index).trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        if (ok)
            return v;
    }
    // Text that is not a whole number comes here too: "12.7" fails toLongLong and becomes 12.7,
    // which llround makes 13.
    const double v = number(index);
    // Written as a negated comparison so that NaN also throws; the bound stays below the largest
    // int64 (about 9.22e18).
    if (!(std::fabs(v) < 9.2e18))
        throw notConvertible(c.name, QStringLiteral("an integer (out of range)"));
    return std::llround(v);
}

double FbRow::number(int index) const
{
    const Column& c = column(index);
    if (isNull(index))
        return 0;
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // 12345 with scale -2 gives 123.45 as a double, so it may not be exact.
        return c.scale == 0 ? double(rawInteger(c)) : double(rawInteger(c)) * powerOfTen(c.scale);
    case SQL_FLOAT:
        return get<float>(data(c));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Dialect 1 keeps NUMERIC(15,2) as a double that already holds the scaled value.
        return get<double>(data(c));
    case SQL_BOOLEAN:
        return get<unsigned char>(data(c)) ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
        const QByteArray s = bytes(index).trimmed();
        // Empty or blank text reads as 0, while text that does not parse throws.
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (ok)
            return v;
        throw notConvertible(c.name, QStringLiteral("a number"));
    }
    default:
        throw notConvertible(c.name, QStringLiteral("a number"));
    }
}

namespace {

// The length the engine gives for an open blob; 0 when it gives none.
qint64 totalLength(Firebird::IBlob* blob)
{
    // The answer is the item code, a two-byte little-endian length, then the value little-endian
    // in that many bytes.
    const unsigned char items[] = {isc_info_blob_total_length};
    unsigned char info[32] = {};
    FbStatus st;
    blob->getInfo(st.get(), sizeof items, items, sizeof info, info);
    if (st.failed() || info[0] != isc_info_blob_total_length)
        return 0;
    const unsigned size = unsigned(info[1]) | unsigned(info[2]) << 8;
    if (size == 0 || size > 8)
        return 0;
    quint64 value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= quint64(info[3 + i]) << (8 * i);
    // Lengths above the int range answer 0, so the caller starts empty and grows instead of
    // reserving that much.
    return value <= quint64(std::numeric_limits<int>::max()) ? qint64(value) : 0;
}

} // namespace

bool FbRow::isBlob(int index) const
{
    // Unlike the other accessors, this does not need a current row and never throws.
    return index >= 0 && index < count() && m_columns[size_t(index)].type == SQL_BLOB;
}

quint64 FbRow::blobId(int index) const
{
    const Column& c = column(index);
    if (c.type != SQL_BLOB)
        throw FbError(QStringLiteral("The column %1 is not a blob.").arg(c.name));
    if (isNull(index))
        return 0;
    quint64 id = 0;
    // The raw eight-byte blob id, copied as it lies in the message.
    std::memcpy(&id, data(c), sizeof id);
    return id;
}

namespace {

// Reads an open blob to its end. `room` names where the next segment goes and how much fits
// there; `took` is told how much came. The blob is closed after its last segment; on a failure
// (the engine's, or one thrown by `took`) it is released and the failure goes on.
void readSegments(Firebird::IBlob* blob, FbStatus& st, const std::function<std::pair<char*, unsigned>()>& room,
                  const std::function<void(char*, unsigned)>& took)
{
    for (;;) {
        const auto [target, size] = room();
        unsigned length = 0;
        // Asks for at most 65535 bytes per call. RESULT_SEGMENT means the segment did not fit and
        // its rest comes on the next call; both results carry data.
        const int rc = blob->getSegment(st.get(), std::min(size, 65535u), target, &length);
        if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT) {
            try {
                took(target, length);
            } catch (...) {
                blob->release();
                throw;
            }
            continue;
        }
        if (rc == Firebird::IStatus::RESULT_NO_DATA)
            break;
        FbError error = st.error();
        blob->release();
        throw error;
    }
    blob->close(st.get()); // releases the interface on success
    // A failed close is not reported: the interface is released and the bytes already read stand.
    if (st.failed())
        blob->release();
}

} // namespace

Firebird::IBlob* FbRow::openBlob(int index, FbStatus& st) const
{
    const Column& c = column(index);
    if (c.type != SQL_BLOB)
        throw FbError(QStringLiteral("The column %1 is not a blob.").arg(c.name));
    if (!m_attachment || !m_transaction)
        throw FbError(QStringLiteral("The blob of column %1 cannot be read: its transaction has ended.").arg(c.name));
    // Copied to a local because openBlob takes a non-const pointer to the id.
    ISC_QUAD id = get<ISC_QUAD>(data(c));
    Firebird::IBlob* blob = m_attachment->openBlob(st.get(), m_transaction, &id, 0, nullptr);
    st.check();
    return blob;
}

QByteArray FbRow::readBlob(int index) const
{
    // A second read of the same column in the same row returns the cached bytes without opening
    // the blob again.
    const auto cached = m_blobs.find(index);
    if (cached != m_blobs.end())
        return cached->second;
    FbStatus st;
    Firebird::IBlob* blob = openBlob(index, st);
    // The blob's length first: its segments then go straight into their place, without
    // copying a picture of a megabyte several times while the array grows.
    QByteArray result(qsizetype(totalLength(blob)), Qt::Uninitialized);
    qsizetype used = 0;
    // Used only for bytes beyond the reported length, or for all bytes when the length was
    // reported as 0.
    char segment[65535];
    readSegments(
        blob, st,
        [&]() -> std::pair<char*, unsigned> {
            // Fills the presized array first. For example, with 100000 bytes reported, the first
            // segment goes to offset 0 with room 65535 and the next to offset 65535 with room
            // 34465.
            if (used < result.size())
                return {result.data() + used, unsigned(std::min<qsizetype>(result.size() - used, sizeof segment))};
            return {segment, unsigned(sizeof segment)};
        },
        [&](char* target, unsigned length) {
            if (target == segment) // a blob longer than it said
                result.append(segment, length);
            used += length;
        });
    // When fewer bytes came than were reported, the unused tail is cut off.
    result.truncate(used); // a blob shorter than it said
    m_blobs[index] = result;
    return result;
}

qint64 FbRow::readBlobPieces(int index, char* buffer, unsigned size,
                             const std::function<void(const char*, unsigned)>& piece) const
{
    FbStatus st;
    Firebird::IBlob* blob = openBlob(index, st);
    // Nothing is cached, so each call opens and reads the blob again.
    qint64 total = 0;
    readSegments(
        blob, st, [&]() -> std::pair<char*, unsigned> { return {buffer, size}; },
        [&](char* target, unsigned length) {
            total += length;
            piece(target, length);
        });
    return total;
}

QByteArray FbRow::bytes(int index) const
{
    const Column& c = column(index);
    if (isNull(index))
        return QByteArray();
    switch (c.type) {
    case SQL_TEXT:
        // CHAR gives its full declared length, trailing padding included.
        return QByteArray(reinterpret_cast<const char*>(data(c)), c.length);
    case SQL_VARYING:
        // VARCHAR is a two-byte length followed by the characters; only that many bytes are taken.
        return QByteArray(reinterpret_cast<const char*>(data(c)) + sizeof(ISC_USHORT),
                          get<ISC_USHORT>(data(c)));
    case SQL_BLOB:
        return readBlob(index);
    default:
        // Other types give an empty array rather than their bytes.
        return QByteArray();
    }
}

QString FbRow::text(int index, const TextCodec& codec) const
{
    const Column& c = column(index);
    if (isNull(index))
        return QString();
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
        // Every blob is decoded as text, whatever its subtype.
        return codec.decode(bytes(index));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scaledText(rawInteger(c), c.scale);
    case SQL_FLOAT:
        return shortest(get<float>(data(c)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        if (c.scale < 0)
            return QString::number(get<double>(data(c)), 'f', -c.scale);
        return shortest(get<double>(data(c)));
    case SQL_TIMESTAMP: {
        const QDateTime dt = toDateTime(get<ISC_TIMESTAMP>(data(c)));
        // The date and time are joined by a space instead of ISO's "T".
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(dt.time());
    }
    case SQL_TYPE_DATE:
        return toDate(get<ISC_DATE>(data(c))).toString(Qt::ISODate);
    case SQL_TYPE_TIME:
        return timeText(toTime(get<ISC_TIME>(data(c))));
    case SQL_BOOLEAN:
        return get<unsigned char>(data(c)) ? QStringLiteral("true") : QStringLiteral("false");
    default:
        throw notConvertible(c.name, QStringLiteral("text (unsupported type %1)").arg(c.type));
    }
}

QVariant FbRow::value(int index, const TextCodec& codec) const
{
    const Column& c = column(index);
    if (isNull(index))
        return QVariant();
    if (c.type == SQL_BLOB) {
        // Subtype 1 is a text blob and comes back as a QString; any other subtype comes back as
        // bytes.
        if (c.subType == 1)
            return QVariant(text(index, codec));
        return QVariant(bytes(index));
    }
    return valueAt(c, data(c), codec);
}

QVariant FbRow::valueAt(const Column& c, const unsigned char* p, const TextCodec& codec)
{
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = c.type == SQL_SHORT ? get<ISC_SHORT>(p)
                         : c.type == SQL_LONG  ? qint64(get<ISC_LONG>(p))
                                               : get<ISC_INT64>(p);
        // A scaled integer becomes a double; unscaled SMALLINT and INTEGER become int, and BIGINT
        // becomes qlonglong.
        if (c.scale != 0)
            return QVariant(double(raw) * powerOfTen(c.scale));
        return c.type == SQL_INT64 ? QVariant(qlonglong(raw)) : QVariant(int(raw));
    }
    case SQL_FLOAT:
        return QVariant(double(get<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Dialect 1 keeps NUMERIC(15,2) as a double that already holds the scaled value.
        return QVariant(get<double>(p));
    case SQL_TEXT:
        // CHAR is decoded at its full length, padding included.
        return QVariant(codec.decode(reinterpret_cast<const char*>(p), qsizetype(c.length)));
    case SQL_VARYING:
        return QVariant(codec.decode(reinterpret_cast<const char*>(p) + sizeof(ISC_USHORT),
                                     qsizetype(get<ISC_USHORT>(p))));
    case SQL_TIMESTAMP:
        return QVariant(toDateTime(get<ISC_TIMESTAMP>(p)));
    case SQL_TYPE_DATE:
        return QVariant(toDate(get<ISC_DATE>(p)));
    case SQL_TYPE_TIME:
        return QVariant(toTime(get<ISC_TIME>(p)));
    case SQL_BOOLEAN:
        return QVariant(get<unsigned char>(p) != 0);
    default:
        // Blob columns end up here as well, so they must be handled before valueAt is called.
        throw notConvertible(c.name, QStringLiteral("a value (unsupported type %1)").arg(c.type));
    }
}
