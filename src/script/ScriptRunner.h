#pragma once

// Layer script: splitting and running SQL scripts, and the SQL window (ui/). Sits on station.

#include "script/ScriptSplitter.h"

#include <QString>
#include <functional>

class FbTransaction;

// The outcome of a script run. On an error, `errorText` says what went wrong (the
// engine's text for a failing statement), `errorLine` is the script line where the
// faulty statement starts (0 when the error concerns the whole script) and
// `errorStatement` its text. `executed` counts the statements that ran (COMMIT and
// ROLLBACK included), `skipped` the isql client commands that were passed over.
struct ScriptResult
{
    bool ok = true;
    int executed = 0;
    int skipped = 0;
    QString errorText;
    int errorLine = 0;
    QString errorStatement;

    // The error as one text for a person: line, what went wrong, the statement.
    // Empty when the run succeeded.
    QString message() const;
};

// Runs a Firebird SQL script, statement by statement, in a transaction that the caller
// has started (the session's main transaction) and keeps open:
// - COMMIT [WORK] and ROLLBACK [WORK] end the work so far with a retaining commit or
//   rollback; the transaction stays open.
// - As isql does by default (AUTODDL ON), each data-definition statement (CREATE,
//   ALTER, DROP, RECREATE, DECLARE, COMMENT, GRANT, REVOKE, SET GENERATOR, SET
//   STATISTICS) is committed (retaining) on its own, so the next statements can use
//   what it defined: earlier work is committed before it, and a definition the engine
//   refuses at commit is rolled back alone. SET AUTODDL OFF in the script turns that off.
// - isql's own client commands (SET ECHO, SET LIST, SET NAMES, SET SQL DIALECT 1, SET
//   STATS, SHOW, OUTPUT, ...) are skipped; EXIT and QUIT end the script.
// - CREATE DATABASE, CONNECT, DROP DATABASE, SET TRANSACTION, INPUT and SET SQL DIALECT
//   other than 1 are refused.
// - Rows of a statement that returns rows are fetched and dropped.
// The first error stops the script; what ran before it stays in the transaction.
// Nothing is shown: the caller presents the result.
class ScriptRunner
{
public:
    using Progress = std::function<void(int done, int total)>;

    explicit ScriptRunner(FbTransaction& transaction);

    // Called at the start, then at most every 100 statements or 50 ms, and at the end.
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    ScriptResult run(const QString& script);
    // Reads the file (UTF-8, UTF-16 with byte order mark, otherwise windows-1252) and
    // runs it. A file that is missing, empty or not text is refused before anything runs.
    ScriptResult runFile(const QString& path);

    // Reads a script file as described for runFile(); false with `error` set when refused.
    static bool readScriptFile(const QString& path, QString& text, QString& error);

private:
    ScriptResult runStatements(const ScriptSplitResult& split);
    void execute(const QString& sql);
    // Retaining commit after a data definition; when it fails, the definition is rolled
    // back (retaining) and the error rethrown.
    void commitDefinition();

    FbTransaction& m_transaction;
    Progress m_progress;
};
