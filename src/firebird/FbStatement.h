#pragma once

#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class FbRow;
class FbTransaction;
class TextCodec;

// A prepared statement with positional parameters ("?"), typed input values, and a
// cursor for statements that return rows. Works for SELECT, DML, DDL and
// EXECUTE PROCEDURE (whose output parameters are read as the one result row).
//
//   FbStatement st(tr, "select NAME from PART where PART = ?");
//   st.setInt(0, 12);
//   st.execute();
//   while (st.fetch()) QString name = st.text(0);
class FbStatement
{
public:
    FbStatement(FbTransaction& transaction, const QString& sql); // prepares; throws FbError
    explicit FbStatement(FbTransaction& transaction);          // prepare() later
    ~FbStatement();
    FbStatement(const FbStatement&) = delete;
    FbStatement& operator=(const FbStatement&) = delete;

    // Prepares in SQL dialect 1; the transaction need not be active yet. Throws FbError.
    void prepare(const QString& sql);
    const QString& sql() const { return m_sql; }
    bool isPrepared() const;
    // Moves the statement to another transaction of the same connection (closes a cursor).
    void setTransaction(FbTransaction& transaction);

    // Input parameters, 0-based. Unset parameters are NULL.
    int parameterCount() const;
    void setNull(int index);
    void setInt(int index, qint32 value);
    void setSmallint(int index, qint16 value);
    void setInt64(int index, qint64 value);
    void setDouble(int index, double value);
    void setText(int index, const QString& value);  // converted with the connection's code page
    void setBlob(int index, const QByteArray& bytes); // written in segments of at most 64 KB
    void setDateTime(int index, const QDateTime& value); // invalid -> NULL
    void setBool(int index, bool value); // BOOLEAN parameters; 0/1 for others
    // null/bool/int/double/string/bytearray/QDateTime/QDate; other types as their text.
    void setValue(int index, const QVariant& value);
    void clearParameters();

    // True when executing the statement yields a result set (SELECT, selectable procedure).
    bool hasCursor() const;
    // What the engine made of the prepared text, as far as it concerns the transaction:
    // statements that would end it (COMMIT, ROLLBACK in any form but TO SAVEPOINT) or start
    // another one (SET TRANSACTION). Throws FbError when not prepared.
    enum class TransactionEffect { None, StartsTransaction, Commits, RollsBack };
    TransactionEffect transactionEffect() const;
    // Executes in the statement's transaction (which must be active). A statement with a
    // cursor is opened, positioned before the first row; EXECUTE PROCEDURE with outputs makes
    // its output the one row (fetch() returns it once). The commit or rollback of the
    // transaction closes the cursor; the retaining ones keep it open.
    void execute();
    // Steps to the next row; false at the end.
    bool fetch();
    bool isOpen() const;  // a cursor is open
    void close();         // closes the cursor (the statement stays prepared)
    // Runs `hook` once if the transaction ends (commit, rollback) while the cursor is open,
    // before the cursor closes with it: the rows not yet fetched can still be fetched. The
    // hook goes with the cursor.
    void setBeforeCursorEnds(std::function<void()> hook);
    // Rows changed by the last INSERT/UPDATE/DELETE.
    int affectedRows() const;

    // Current row, by 0-based position or by column name (case-insensitive alias).
    int columnCount() const;
    QStringList columnNames() const;
    int columnIndex(const QString& name) const; // -1 when absent
    bool isNull(int column) const;
    qint32 integer(int column) const;   // NULL -> 0; numeric types converted
    qint64 int64(int column) const;
    double number(int column) const;    // scaled NUMERIC/DECIMAL arrive already scaled
    QString text(int column) const;     // any type converted to text; NULL -> empty
    QByteArray blob(int column) const;  // blob or raw bytes; NULL -> empty
    // Invalid QVariant for NULL; else int, qlonglong, double (scaled numerics), QString, QByteArray
    // (binary blob), QDateTime (TIMESTAMP, dialect-1 DATE), QDate, QTime, bool.
    QVariant value(int column) const;
    qint32 integer(const QString& name) const { return integer(indexOf(name)); }
    qint64 int64(const QString& name) const { return int64(indexOf(name)); }
    double number(const QString& name) const { return number(indexOf(name)); }
    QString text(const QString& name) const { return text(indexOf(name)); }
    QByteArray blob(const QString& name) const { return blob(indexOf(name)); }
    QVariant value(const QString& name) const { return value(indexOf(name)); }
    bool isNull(const QString& name) const { return isNull(indexOf(name)); }

    // The row message behind the values above (column descriptions and the current row),
    // for the firebird layer's own row stores (PackedRows).
    const FbRow& currentRow() const;
    // The code page its texts are converted with.
    const TextCodec& codec() const;

    struct Impl;

private:
    int indexOf(const QString& name) const; // throws FbError for an unknown column

    FbTransaction* m_transaction;
    QString m_sql;
    std::unique_ptr<Impl> m_impl;
};
