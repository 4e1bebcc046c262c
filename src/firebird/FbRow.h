#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <firebird/Interface.h>

#include <functional>
#include <map>
#include <vector>

class FbStatus;
class TextCodec;

// The output message of a statement: the column descriptions and the buffer one row is
// fetched into, with the conversions of the column values to Qt types.
class FbRow
{
public:
    FbRow() = default;
    ~FbRow();
    FbRow(const FbRow&) = delete;
    FbRow& operator=(const FbRow&) = delete;

    // Takes a reference of the statement's output metadata (null or empty: no columns).
    void reset(Firebird::IMessageMetadata* metadata);
    Firebird::IMessageMetadata* metadata() const { return m_metadata; }
    unsigned char* buffer() { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    // Forgets the values of the current row (and the blobs read from it).
    void invalidate();
    // Marks the buffer as holding a row read in this transaction.
    void setCurrent(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction);
    bool hasRow() const { return m_hasRow; }

    int count() const { return static_cast<int>(m_columns.size()); }
    QStringList names() const;
    int indexOf(const QString& name) const;

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double number(int column) const;
    QString text(int column, const TextCodec& codec) const;
    QByteArray bytes(int column) const;
    QVariant value(int column, const TextCodec& codec) const;

    // How a column arrives: its engine type and where its value lies in the message.
    struct Column
    {
        QString name;
        unsigned type = 0;
        int subType = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };
    const std::vector<Column>& columns() const { return m_columns; }
    // The message bytes of the current row (column offsets as in columns()).
    const unsigned char* message() const { return m_buffer.data(); }
    // The bytes of a blob column's value in the current row (read once per row).
    QByteArray blobBytes(int column) const { return readBlob(column); }
    // Reads a blob column's value of the current row (not NULL) piece by piece into `buffer`
    // of `size` bytes and hands each piece to `piece`; nothing is kept. Answers the blob's
    // length. For readers that look at every byte once, as a digest does.
    qint64 readBlobPieces(int column, char* buffer, unsigned size,
                          const std::function<void(const char* data, unsigned length)>& piece) const;
    // The id of a blob column's value in the current row as the engine hands it out (0 for
    // NULL); the blob is not read.
    quint64 blobId(int column) const;
    bool isBlob(int column) const;
    // The value of a column that is not NULL and not a blob, from its bytes at `p` laid out
    // as in the message (VARCHAR: the length word, then the characters).
    static QVariant valueAt(const Column& c, const unsigned char* p, const TextCodec& codec);

private:
    const Column& column(int index) const; // checks the index and that a row is there
    const unsigned char* data(const Column& c) const { return m_buffer.data() + c.offset; }
    QByteArray readBlob(int index) const;
    // Opens the blob of a blob column's value in the current row; throws when it cannot.
    Firebird::IBlob* openBlob(int index, FbStatus& st) const;
    bool isIntegral(const Column& c) const;
    qint64 rawInteger(const Column& c) const;

    Firebird::IMessageMetadata* m_metadata = nullptr;
    std::vector<Column> m_columns;
    std::vector<unsigned char> m_buffer;
    bool m_hasRow = false;
    Firebird::IAttachment* m_attachment = nullptr;
    Firebird::ITransaction* m_transaction = nullptr;
    mutable std::map<int, QByteArray> m_blobs; // read once per row
};
