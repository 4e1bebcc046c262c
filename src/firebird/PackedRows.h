#pragma once

#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <memory>

class FbStatement;

// The rows of a query result, kept compactly for large results: every value as the bytes
// the engine delivers it in (numbers, dates and times in their binary form, texts and
// blobs as their bytes without the padding of the row message), NULL as one bit, rows one
// after another in large blocks. A value becomes a QVariant only when it is asked for,
// with the conversions of FbStatement::value(). The memory taken stays close to the bytes
// of the values: per row a four-byte position and a bit per column, plus the length of a
// text or blob.
class PackedRows
{
public:
    PackedRows();
    ~PackedRows();
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;

    // Takes the columns (and the code page) of an executed statement; forgets every row.
    void reset(const FbStatement& statement);
    // Forgets the rows; the columns stay.
    void clearRows();
    // Forgets the rows and the columns.
    void clear();
    // Copies the current row of the statement given to reset(); its blobs are read now.
    // Throws FbError (a blob that cannot be read, a type this layer does not convert).
    void append(const FbStatement& statement);
    // Gives back the room kept for further rows (call it when the result is complete).
    void squeeze();

    int rowCount() const;
    int columnCount() const;
    QStringList columnNames() const;
    // The value as FbStatement::value() gives it: invalid for NULL, blobs as bytes (text
    // blobs as text). Throws FbError only for an index out of range.
    QVariant value(int row, int column) const;

    // The bytes of the values held: numbers, dates and fixed-length texts at their size,
    // texts and blobs at their length, NULL as nothing.
    qint64 valueBytes() const;
    // The bytes taken to hold them (blocks and row positions).
    qint64 allocatedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
