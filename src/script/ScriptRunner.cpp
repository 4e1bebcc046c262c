/*
 * Runs an SQL script inside the transaction it is given. runFile() reads and decodes the file,
 * run() splits the text with ScriptSplitter, and runStatements() classifies each statement with
 * ScriptCommand. It then executes, commits, rolls back or skips the statement, stopping at the
 * first error, refusal or EXIT. Under autoddl, data-definition statements are committed on their
 * own with commitRetaining, so the transaction stays open throughout. The result counts executed
 * and skipped statements and carries the error, its line and its statement for message().
 */
#include "script/ScriptRunner.h"

#include "firebird/FbError.h"
#include "firebird/FbImmediate.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "base/Translation.h"
#include "script/ScriptCommand.h"
#include "script/TransactionControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>

namespace {

// Progress is reported after every 100 statements or once 50 ms have passed since the last report,
// whichever comes first.
constexpr int progressEvery = 100;   // statements
constexpr qint64 progressMs = 50;
// 256 MiB, checked against the file size before anything is read.
constexpr qint64 maxFileSize = qint64(256) * 1024 * 1024;
constexpr int maxShownStatement = 1000; // characters of a failing statement in message()

// windows-1252 characters 0x80..0x9F (the rest is Latin-1); undefined bytes keep their value.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One QChar per byte, so the text has as many characters as the file has bytes. Bytes below 0x80
// and from 0xA0 keep their value; for example, 0x41 gives U+0041, while 0x85 is looked up as
// cp1252High[5].
QString decodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

ScriptResult failure(const QString& text, int line = 0, const QString& statement = QString())
{
    ScriptResult result;
    result.ok = false;
    result.errorText = text;
    result.errorLine = line;
    result.errorStatement = statement;
    return result;
}

} // namespace

QString ScriptResult::message() const
{
    if (ok)
        return QString();
    QString text = errorLine > 0 ? _("Error in the script at line %1:").arg(errorLine) + u'\n' + errorText
                                 : errorText;
    if (!errorStatement.isEmpty()) {
        // A statement of 1500 characters shows its first 1000 followed by "...".
        QString shown = errorStatement.size() > maxShownStatement
            ? errorStatement.left(maxShownStatement) + QStringLiteral("...")
            : errorStatement;
        text += QStringLiteral("\n\n") + _("Statement:") + u'\n' + shown;
    }
    return text;
}

ScriptRunner::ScriptRunner(FbTransaction& transaction) : m_transaction(transaction) { }

ScriptResult ScriptRunner::run(const QString& script)
{
    return runStatements(ScriptSplitter::split(script));
}

ScriptResult ScriptRunner::runFile(const QString& path)
{
    QString text;
    QString error;
    // A read failure has no line or statement, so message() shows only the text.
    if (!readScriptFile(path, text, error))
        return failure(error);
    return run(text);
}

bool ScriptRunner::readScriptFile(const QString& path, QString& text, QString& error)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = _("Cannot read the script file %1: %2").arg(shownPath, file.errorString());
        return false;
    }
    // Checked before readAll(), so a file that is too large is never loaded.
    if (file.size() > maxFileSize) {
        error = _("The script file %1 is too large.").arg(shownPath);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = _("Cannot read the script file %1: %2").arg(shownPath, file.errorString());
        return false;
    }
    // An empty file is refused here rather than being reported later as having no statements.
    if (bytes.isEmpty()) {
        error = _("The script file %1 is empty.").arg(shownPath);
        return false;
    }

    // UTF-16 is recognised by its byte order mark; it is the only text with NUL bytes.
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    const bool utf16be = bytes.startsWith("\xFE\xFF");
    if (utf16le || utf16be) {
        QStringDecoder decoder(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = decoder.decode(bytes);
        // A UTF-16 file that has a bad sequence or a NUL character is refused; no other encoding
        // is tried.
        if (!decoder.hasError() && !text.contains(QChar(0)))
            return true;
        error = _("The file %1 is not a text file.").arg(shownPath);
        return false;
    }
    // Without a byte order mark, any NUL byte marks the file as binary.
    if (bytes.contains('\0')) {
        error = _("The file %1 is not a text file (it contains NUL bytes).").arg(shownPath);
        return false;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file be read as windows-1252, which accepts every
    // byte. Example: a lone 0xE9 is not valid UTF-8 and becomes U+00E9.
    if (utf8.hasError())
        text = decodeWindows1252(bytes);
    return true;
}

void ScriptRunner::execute(const QString& sql)
{
    // Most statements of a script change data or definitions: they run at once.
    if (FbImmediate::runPlain(m_transaction, sql))
        return;
    // Reached only when runPlain() returns false. The statement is prepared so that transaction
    // statements and cursors can be recognised.
    FbStatement statement(m_transaction, sql);
    // A COMMIT or ROLLBACK that ScriptCommand did not recognise by its words (a comment
    // inside it) still keeps the transaction open; SET TRANSACTION is refused.
    if (TransactionControl::runInstead(statement, m_transaction))
        return;
    statement.execute();
    // A statement with a cursor is fetched to its end and closed so that it runs completely; its
    // rows are discarded.
    if (statement.hasCursor()) {
        while (statement.fetch()) { }
        statement.close();
    }
}

void ScriptRunner::commitDefinition()
{
    try {
        // Called right after a definition, with earlier work already committed, so the rollback
        // below undoes only that definition.
        m_transaction.commitRetaining();
    } catch (const FbError& e) {
        // The engine refused the definition at commit: drop it, keep the transaction usable.
        try {
            m_transaction.rollbackRetaining();
        } catch (const FbError& rollbackError) {
            // When the rollback fails too, both texts go into one error carrying the commit's
            // codes. Otherwise the commit's own error is rethrown.
            throw FbError(e.text() + u'\n' + rollbackError.text(), e.sqlCode(), e.gdsCode());
        }
        throw;
    }
}

ScriptResult ScriptRunner::runStatements(const ScriptSplitResult& split)
{
    const auto& statements = split.statements;
    const int total = int(statements.size());
    // A split error with no statements still goes on, so that error is reported at the end with
    // its line.
    if (total == 0 && !split.hasError())
        return failure(_("The script contains no SQL statements."));
    // Every step below commits or rolls back with retaining, which needs an active transaction.
    if (!m_transaction.isActive())
        return failure(_("The script cannot run: the database has no open transaction."));

    ScriptResult result;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    if (m_progress)
        m_progress(0, total);

    bool autoDdl = true;
    // Starts true because work done before the script may be uncommitted; the first autoddl
    // definition commits it.
    bool pending = true; // the transaction may hold uncommitted work (also from before the script)
    bool ended = false;
    int done = 0;
    for (const ScriptStatement& statement : statements) {
        const ScriptCommand command = ScriptCommand::classify(statement.text);
        try {
            switch (command.kind) {
            case ScriptCommand::Kind::Sql:
            case ScriptCommand::Kind::Ddl: {
                // Example with autoddl on: after an INSERT comes CREATE TABLE. The INSERT is
                // committed first, then the table is executed and committed alone. pending stays
                // false until the next ordinary statement.
                const bool ddlCommit = command.kind == ScriptCommand::Kind::Ddl && autoDdl;
                // Commit the earlier work first, so that a definition the engine rejects
                // at commit can be rolled back alone.
                if (ddlCommit && pending) {
                    m_transaction.commitRetaining();
                    pending = false;
                }
                execute(statement.text);
                if (ddlCommit)
                    commitDefinition();
                else
                    pending = true;
                ++result.executed;
                break;
            }
            case ScriptCommand::Kind::Commit:
                m_transaction.commitRetaining();
                pending = false;
                ++result.executed;
                break;
            case ScriptCommand::Kind::Rollback:
                m_transaction.rollbackRetaining();
                pending = false;
                ++result.executed;
                break;
            case ScriptCommand::Kind::AutoDdl:
                // With -1 this toggles: autoddl starts on, so a first bare SET AUTODDL turns it
                // off and a second turns it on again.
                autoDdl = command.autoDdl < 0 ? !autoDdl : command.autoDdl == 1;
                ++result.skipped;
                break;
            case ScriptCommand::Kind::Skip:
                ++result.skipped;
                break;
            // EXIT counts as neither executed nor skipped, and it is not included in done.
            case ScriptCommand::Kind::End:
                ended = true;
                break;
            // A refusal does not roll back; the work of earlier statements stays in the
            // transaction.
            case ScriptCommand::Kind::Refused:
                result.ok = false;
                result.errorText = command.refusal;
                break;
            }
        } catch (const FbError& e) {
            result.ok = false;
            result.errorText = e.text();
        }
        // Refusals and engine errors both record the failing statement's line and text, and no
        // later statement runs.
        if (!result.ok) {
            result.errorLine = statement.line;
            result.errorStatement = statement.text;
            break;
        }
        if (ended)
            break;
        ++done;
        // done counts the statements handled without error, not counting EXIT.
        if (m_progress && (done % progressEvery == 0 || sinceProgress.elapsed() >= progressMs)) {
            m_progress(done, total);
            sinceProgress.restart();
        }
    }

    // A splitter error is reported only when every statement before it succeeded and no EXIT came
    // first, so the earliest problem is the one reported.
    if (result.ok && split.hasError() && !ended) {
        result.ok = false;
        result.errorText = split.errorText;
        result.errorLine = split.errorLine;
        result.errorStatement = split.errorStatement;
    }
    // Success reports total, even after an EXIT; a failure reports how many statements were done.
    if (m_progress)
        m_progress(result.ok ? total : done, total);
    return result;
}
