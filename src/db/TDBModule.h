#pragma once

#include "db/FbConnection.h"
#include "db/FbTransaction.h"

#include <QString>
#include <memory>

class Prompt;
struct ProgramSettings;
class SessionHooks;
class ThumbnailCache;

// The database session: the one connection, the main and the auxiliary transaction, the
// flag of pending changes and the picture caches. Opening verifies and upgrades the
// schema; saving checks tool names and barcode masks and stamps the database.
class TDBModule
{
public:
    TDBModule(const ProgramSettings& settings, const QString& programDir, Prompt& prompt);
    ~TDBModule();

    void setHooks(SessionHooks* hooks);
    Prompt& prompt() const { return m_prompt; }
    const ProgramSettings& settings() const { return m_settings; }

    // "127.0.0.1:" or empty when the client library lies beside the program.
    const QString& serverPrefix() const { return m_serverPrefix; }
    FbConnection& dbGraficInterface() { return m_connection; }
    FbTransaction& taGraficInterface() { return m_connection.defaultTransaction(); }
    FbTransaction& TmpTransaction() { return m_connection.auxTransaction(); }

    bool isConnected() const { return m_connection.isOpen(); }
    QString databaseName() const { return m_connection.databaseName(); }
    void setDatabaseName(const QString& name) { m_connection.setDatabaseName(name); }
    // Closes the connection, committing pending work; an error is shown.
    void closeConnection();

    void OpenDatabase();
    bool SaveChanges();
    void BeginTmpTransaction();
    void EndTmpTransaction(bool commit);

    bool databaseModified() const { return m_databaseModified; }
    void setDatabaseModified(bool modified = true) { m_databaseModified = modified; }
    void DBChangeEvent() { m_databaseModified = true; }

    ThumbnailCache& thumbnailCache() { return *m_thumbnails; }

    // Moves (position > 0) or removes (0) a member of a family; errors are shown.
    bool ChangePartSeqInFamily(int generic, int part, int position);

    // Shows the error of an operation (the engine's text, optionally followed by a tag).
    void showError(const QString& text);

private:
    void dbGraficInterfaceAfterConnect();
    void handleOpenFailure(bool transactionStarted, const QString& text);

    const ProgramSettings& m_settings;
    Prompt& m_prompt;
    SessionHooks* m_hooks = nullptr;
    QString m_programDir;
    QString m_serverPrefix;
    FbConnection m_connection;
    bool m_databaseModified = false;
    std::unique_ptr<ThumbnailCache> m_thumbnails;
};
