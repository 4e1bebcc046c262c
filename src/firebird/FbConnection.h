#pragma once

// Layer firebird: a reusable Firebird client layer (connection, transaction, statement,
// rows, parameters, errors, code page) and the generic editable row set with its model adapter.
// It knows nothing of stations; only base lies below it.

#include <QString>
#include <memory>

class FbStatement;
class FbTransaction;
class TextCodec;

// One attachment to a station database. The name is a plain file path (embedded engine)
// or "host:path" (server). SQL dialect 1, connection character set NONE: text columns are
// converted with the configured 8-bit code page (TextCodec).
class FbConnection
{
public:
    FbConnection();
    ~FbConnection(); // detaches (committing the default transaction, see close())
    FbConnection(const FbConnection&) = delete;
    FbConnection& operator=(const FbConnection&) = delete;

    void setDatabaseName(const QString& name) { m_databaseName = name; }
    const QString& databaseName() const { return m_databaseName; }
    void setCredentials(const QString& user, const QString& password);
    // Code page of text columns, e.g. "windows-1252". Throws FbError for an unknown name.
    void setCodePage(const QString& codePage);
    const TextCodec& codec() const;

    // Attaches to databaseName(). Throws FbError with the engine's text.
    void open();
    // Creates a new, empty database file at databaseName() (dialect 1, page size 8192) and
    // stays attached to it.
    void create();
    // Commits the default transaction if it is active, rolls back every other active
    // transaction (the auxiliary one too), releases the statements of the connection (they
    // throw FbError when used again; prepare() them anew after open()), then detaches.
    // Never throws; returns the text of an error during the commit or detach (empty when none).
    QString close();
    bool isOpen() const;

    // The statement of this text prepared on this connection, prepared at the first call and
    // again after the connection was opened anew, moved to `transaction` when it ran in
    // another one. Each call closes the statement's cursor: read a result to its end before
    // asking for the same text again. Throws FbError when the text does not prepare.
    FbStatement& prepared(FbTransaction& transaction, const QString& sql);
    // Runs a statement without parameters and without result (SAVEPOINT, RELEASE ...) in one
    // exchange with the engine. Throws FbError.
    void executeImmediate(FbTransaction& transaction, const QString& sql);

    // The main transaction (started by the caller) and an auxiliary one.
    FbTransaction& defaultTransaction();
    const FbTransaction& defaultTransaction() const;
    FbTransaction& auxTransaction();

    struct Impl;
    Impl* impl() const { return m_impl.get(); }

private:
    QString m_databaseName;
    std::unique_ptr<Impl> m_impl;
};
