#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <firebird/Interface.h>

#include <vector>

class TextCodec;

// The typed input values of a statement and the message they are sent in. The message
// keeps the statement's parameter types except where a value of another type is given:
// that parameter is declared with the value's type and the engine converts it, as it
// would convert a literal.
class FbParameters
{
public:
    enum class Kind { Null, Int16, Int32, Int64, Double, Text, Bytes, Timestamp, Boolean };

    void resize(int count);
    int count() const { return static_cast<int>(m_values.size()); }
    void clear();
    void setNull(int index);
    void setInteger(int index, Kind kind, qint64 value);
    void setDouble(int index, double value);
    void setText(int index, const QString& value);
    void setBytes(int index, const QByteArray& value);
    void setTimestamp(int index, const QDateTime& value);
    void setBoolean(int index, bool value);

    // Builds the message for the statement's input metadata. Blob parameters are written
    // as new blobs in the transaction. metadata() and buffer() stay valid until the next
    // build or the destruction of this object.
    void build(Firebird::IMessageMetadata* statementInput, Firebird::IAttachment* attachment,
               Firebird::ITransaction* transaction, const TextCodec& codec);
    Firebird::IMessageMetadata* metadata() const { return m_metadata; }
    unsigned char* buffer() { return m_buffer.empty() ? nullptr : m_buffer.data(); }

    FbParameters() = default;
    ~FbParameters();
    FbParameters(const FbParameters&) = delete;
    FbParameters& operator=(const FbParameters&) = delete;

private:
    struct Value
    {
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        QString text;
        QByteArray bytes;
        QDateTime timestamp;
    };
    Value& at(int index);
    void releaseMetadata();

    std::vector<Value> m_values;
    Firebird::IMessageMetadata* m_metadata = nullptr;
    std::vector<unsigned char> m_buffer;
};
