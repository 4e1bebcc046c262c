/*
 * Stores query rows compactly. reset() takes the column descriptions and codec of an executed
 * statement. append() packs the statement's current row into byte blocks: a NULL bitmap, then each
 * non-NULL value. value() walks a packed row to one column and converts it with FbRow::valueAt, or
 * decodes blobs itself. Impl owns the blocks, and rowOffsets records where each row starts within
 * its block. reset() must come before append() or value(), because both read the columns kept by
 * reset().
 */
#include "firebird/PackedRows.h"

#include "firebird/FbError.h"
#include "firebird/FbRow.h"
#include "firebird/FbStatement.h"
#include "firebird/FbStatus.h"
#include "firebird/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Blocks start small, so that a short result takes little, and grow to this size.
constexpr size_t firstBlockSize = 16 * 1024;
// Each new block doubles the previous one up to this cap. A row larger than the cap gets a block
// of its own size.
constexpr size_t largestBlockSize = 1024 * 1024;


// Whether the value lies in the message as a fixed number of bytes that valueAt() reads.
bool isFixed(unsigned type)
{
    // Every type listed here is copied as c.length bytes. SQL_VARYING and SQL_BLOB carry their own
    // length, and any other type makes append() throw.
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_TEXT:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_BOOLEAN:
        return true;
    default:
        return false;
    }
}

// memcpy avoids an unaligned read, because a packed value can start at any byte.
quint16 varyingLength(const unsigned char* p)
{
    quint16 length;
    std::memcpy(&length, p, sizeof length);
    return length;
}

quint32 blobLength(const unsigned char* p)
{
    quint32 length;
    std::memcpy(&length, p, sizeof length);
    return length;
}

} // namespace

// The blocks are ordered by firstRow, and each row lies wholly inside one block. Together these
// let rowData() find a row by binary search.
struct PackedRows::Impl
{
    std::vector<FbRow::Column> columns;
    std::unique_ptr<TextCodec> codec;

    struct Block
    {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size = 0;
        size_t used = 0;
        // The index of the first row written into this block. rowData() searches on this field.
        int firstRow = 0;
    };
    std::vector<Block> blocks;
    // Indexed by row number, so its size is the row count.
    std::vector<quint32> rowOffsets; // where each row starts in its block
    qint64 valueBytes = 0;

    // Room for `size` bytes at the end of the last block, or in a new one.
    unsigned char* reserve(size_t size, int row)
    {
        // A new block is started whenever the rest of the last block is too small. Worked example:
        // full 16 KiB → 32 KiB → 64 KiB … → 1 MiB. A 2 MiB row gets a 2 MiB block, and the block
        // after it is min(4 MiB, 1 MiB) = 1 MiB.
        if (blocks.empty() || blocks.back().size - blocks.back().used < size) {
            const size_t grown = blocks.empty() ? firstBlockSize : std::min(blocks.back().size * 2, largestBlockSize);
            Block block;
            block.size = std::max(grown, size);
            block.bytes.reset(new unsigned char[block.size]);
            // The first block is made for row 0, because rowCount() is 0 then. This is what
            // guarantees that rowData() always finds a block at or before any row.
            block.firstRow = row;
            blocks.push_back(std::move(block));
        }
        Block& last = blocks.back();
        unsigned char* p = last.bytes.get() + last.used;
        // The offset is recorded here for every reservation, so each call to reserve() adds
        // exactly one row.
        rowOffsets.push_back(quint32(last.used));
        last.used += size;
        return p;
    }

    // upper_bound finds the first block starting after `row`, and the block before it holds the
    // row. Worked example: with blocks starting at rows 0, 150 and 420, row 200 lands in the block
    // that starts at 150.
    const unsigned char* rowData(int row) const
    {
        // The last block whose first row is not after `row`.
        const auto it = std::upper_bound(blocks.begin(), blocks.end(), row,
                                         [](int r, const Block& b) { return r < b.firstRow; });
        return (it - 1)->bytes.get() + rowOffsets[size_t(row)];
    }

    // The bytes one value takes in a packed row after its flag, read from `p` there.
    size_t packedSize(const FbRow::Column& c, const unsigned char* p) const
    {
        // A varying value is its two-byte length plus only that many bytes. A VARCHAR(100) holding
        // "abc" takes 5 bytes, not 102.
        if (c.type == SQL_VARYING)
            return sizeof(quint16) + varyingLength(p);
        // For blobs the length prefix was written by append(), not taken from the message.
        if (c.type == SQL_BLOB)
            return sizeof(quint32) + blobLength(p);
        return c.length;
    }
};

PackedRows::PackedRows() : d(std::make_unique<Impl>()) { }

PackedRows::~PackedRows() = default;

void PackedRows::reset(const FbStatement& statement)
{
    // Clearing first drops rows packed with the previous column layout, which could not be read
    // under the new one.
    clear();
    d->columns = statement.currentRow().columns();
    // value() decodes with this codec, so it needs no statement.
    d->codec = std::make_unique<TextCodec>(statement.codec());
}

void PackedRows::clearRows()
{
    d->blocks.clear();
    // shrink_to_fit actually gives the memory back; clear() alone keeps the capacity.
    d->blocks.shrink_to_fit();
    d->rowOffsets.clear();
    d->rowOffsets.shrink_to_fit();
    d->valueBytes = 0;
}

void PackedRows::clear()
{
    clearRows();
    d->columns.clear();
    d->codec.reset();
}

void PackedRows::append(const FbStatement& statement)
{
    const FbRow& row = statement.currentRow();
    const unsigned char* message = row.message();
    const auto& columns = d->columns;
    const size_t n = columns.size();

    // A row: one bit per column (set for NULL), then the values that are not NULL. The
    // blobs are read first: their length decides the size of the row.
    const size_t nullBytes = (n + 7) / 8;
    // Blobs are read and every type is checked before reserve(). A throw therefore records no
    // partial row, and the row count stays unchanged.
    std::vector<QByteArray> blobs;
    size_t size = nullBytes;
    for (size_t i = 0; i < n; ++i) {
        const FbRow::Column& c = columns[i];
        if (row.isNull(int(i)))
            continue;
        if (c.type == SQL_BLOB) {
            blobs.push_back(row.blobBytes(int(i)));
            // The same order of blobs is consumed by the `blob` index in the second loop.
            size += sizeof(quint32) + size_t(blobs.back().size());
        } else if (c.type == SQL_VARYING) {
            size += sizeof(quint16) + varyingLength(message + c.offset);
        } else if (isFixed(c.type)) {
            size += c.length;
        } else {
            throw FbError(QStringLiteral("The value of column %1 cannot be read as a value (unsupported type %2).")
                              .arg(c.name)
                              .arg(c.type));
        }
    }

    unsigned char* nulls = d->reserve(size, rowCount());
    // The bitmap is zeroed because the block memory is uninitialised.
    std::memset(nulls, 0, nullBytes);
    unsigned char* p = nulls + nullBytes;
    size_t blob = 0;
    for (size_t i = 0; i < n; ++i) {
        const FbRow::Column& c = columns[i];
        if (row.isNull(int(i))) {
            // Worked example: column 10 sets bit 2 of byte 1.
            nulls[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
            continue;
        }
        if (c.type == SQL_BLOB) {
            const QByteArray& bytes = blobs[blob++];
            const quint32 length = quint32(bytes.size());
            std::memcpy(p, &length, sizeof length);
            std::memcpy(p + sizeof length, bytes.constData(), length);
            p += sizeof length + length;
            // Blob bytes count without their four-byte prefix.
            d->valueBytes += length;
        } else {
            const unsigned char* value = message + c.offset;
            const size_t length = d->packedSize(c, value);
            std::memcpy(p, value, length);
            p += length;
            // Varying values count without their two-byte length. Fixed values count at their full
            // c.length.
            d->valueBytes += c.type == SQL_VARYING ? qint64(length - sizeof(quint16)) : qint64(length);
        }
    }
}

// After squeezing, the last block is full, so the next append() starts a new block sized from
// min(used * 2, 1 MiB).
void PackedRows::squeeze()
{
    d->rowOffsets.shrink_to_fit();
    if (d->blocks.empty())
        return;
    Impl::Block& last = d->blocks.back();
    if (last.used == last.size)
        return;
    // At least one byte is allocated, because a block can hold nothing when the statement has no
    // columns.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[std::max<size_t>(last.used, 1)]);
    std::memcpy(bytes.get(), last.bytes.get(), last.used);
    last.bytes = std::move(bytes);
    last.size = last.used;
}

int PackedRows::rowCount() const
{
    return int(d->rowOffsets.size());
}

int PackedRows::columnCount() const
{
    return int(d->columns.size());
}

QStringList PackedRows::columnNames() const
{
    QStringList names;
    for (const FbRow::Column& c : d->columns)
        names << c.name;
    return names;
}

QVariant PackedRows::value(int row, int column) const
{
    // Negative indexes are rejected as well, before any block is searched.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw FbError(QStringLiteral("Row %1, column %2 is not held.").arg(row).arg(column));
    const unsigned char* nulls = d->rowData(row);
    const auto isNull = [nulls](int i) { return (nulls[i / 8] >> (i % 8)) & 1u; };
    if (isNull(column))
        return QVariant();
    // Values start after the bitmap. Each earlier non-NULL column is stepped over by its packed
    // size, so the cost grows with the column index.
    const unsigned char* p = nulls + (d->columns.size() + 7) / 8;
    for (int i = 0; i < column; ++i) {
        if (!isNull(i))
            p += d->packedSize(d->columns[size_t(i)], p);
    }
    const FbRow::Column& c = d->columns[size_t(column)];
    if (c.type == SQL_BLOB) {
        // Subtype 1 marks a text blob, which is decoded with the kept codec. Other blobs are
        // returned as bytes.
        const QByteArray bytes(reinterpret_cast<const char*>(p) + sizeof(quint32), qsizetype(blobLength(p)));
        return c.subType == 1 ? QVariant(d->codec->decode(bytes)) : QVariant(bytes);
    }
    // Fixed and varying values keep the message layout, so FbRow::valueAt reads them as it would
    // read the row message.
    return FbRow::valueAt(c, p, *d->codec);
}

qint64 PackedRows::valueBytes() const
{
    return d->valueBytes;
}

qint64 PackedRows::allocatedBytes() const
{
    // Counts the vector capacities and the block sizes. The column descriptions and the codec are
    // not counted.
    qint64 total = qint64(d->rowOffsets.capacity() * sizeof(quint32)) + qint64(d->blocks.capacity() * sizeof(Impl::Block));
    for (const Impl::Block& b : d->blocks)
        total += qint64(b.size);
    return total;
}
