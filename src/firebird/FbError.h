#pragma once

#include <QString>
#include <stdexcept>

// Every error of the database engine (and of this layer's own checks) arrives as this
// exception. `text()` is the engine's full message, `sqlCode()` the SQLCODE and
// `gdsCode()` the first ISC error code (0 when the error is the layer's own).
//
// A lock conflict (a row that another transaction is changing, or has changed since this
// transaction began) is told to a person in plain words instead: `text()` says so, and
// `engineText()` keeps the engine's message.
class FbError : public std::runtime_error
{
public:
    explicit FbError(const QString& text, int sqlCode = 0, long gdsCode = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_engineText(text), m_sqlCode(sqlCode),
          m_gdsCode(gdsCode)
    {
    }
    // A lock conflict: `text` for a person, `engineText` as the engine said it.
    static FbError lockConflict(const QString& text, const QString& engineText, int sqlCode, long gdsCode)
    {
        FbError error(text, sqlCode, gdsCode);
        error.m_engineText = engineText;
        error.m_lockConflict = true;
        return error;
    }
    // First ISC codes callers test for (the values of the engine's iberror.h, which only
    // the layer's own sources include).
    static constexpr long BadDatabaseFormat = 335544323; // not a valid database
    static constexpr long ConversionError = 335544334;
    static constexpr long Deadlock = 335544336;          // also first for update conflicts
    static constexpr long IoError = 335544344;           // file missing, unreadable, a folder
    static constexpr long LockConflict = 335544345;
    static constexpr long NotValid = 335544347;          // NOT NULL or CHECK violated
    static constexpr long NoDuplicates = 335544349;      // unique index violated
    static constexpr long ForeignKey = 335544466;
    static constexpr long DsqlError = 335544569;         // syntax error, unknown table/column
    static constexpr long UniqueKeyViolation = 335544665; // primary key or unique constraint
    static constexpr long UpdateConflict = 335544451;    // changed by a transaction this one cannot see
    static constexpr long LockTimeout = 335544510;       // the wait for a locked row ran out
    static constexpr long BadDbHandle = 335544324;       // the attachment is gone
    static constexpr long NetworkError = 335544721;
    static constexpr long NetReadError = 335544726;
    static constexpr long NetWriteError = 335544727;
    static constexpr long LostDbConnection = 335544741;
    static constexpr long AttachmentShutdown = 335544856;

    const QString& text() const { return m_text; }
    const QString& engineText() const { return m_engineText; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }
    bool isLockConflict() const { return m_lockConflict; }
    // The connection to the server broke (network error, lost or shut-down attachment): the
    // attachment and everything not committed on it are gone.
    bool isConnectionLost() const
    {
        return m_gdsCode == NetworkError || m_gdsCode == NetReadError || m_gdsCode == NetWriteError
            || m_gdsCode == LostDbConnection || m_gdsCode == AttachmentShutdown || m_gdsCode == BadDbHandle;
    }

private:
    QString m_text;
    QString m_engineText;
    bool m_lockConflict = false;
    int m_sqlCode;
    long m_gdsCode;
};
