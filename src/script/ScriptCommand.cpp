/*
 * Reads the leading words of one script statement and sorts it into the ScriptCommand kinds that
 * ScriptRunner acts on. Words walks the text as a cursor that stops at the first character that is
 * neither a word character nor a blank, so a comment or punctuation ends the words. is() and
 * isOneOf() compare words with the keyword tables without regard to letter case. classify() looks
 * at the first word and then at only as many more as it needs. Anything it does not recognise is
 * Sql, left to the engine.
 */
#include "script/ScriptCommand.h"

#include "base/Translation.h"

#include <array>

namespace {

// Splits off the leading words of a statement (letters, digits, '_', '$'), separated by
// blanks; stops at the first other character.
class Words
{
public:
    explicit Words(QStringView text) : m_text(text) { }

    // Skips blanks, then returns the run of word characters. At any other character it returns an
    // empty view and does not move, so every later call also returns empty. Example: in "COMMIT --
    // x" the second call returns empty at '-'.
    QStringView next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isWordChar(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }
    // Also skips blanks, so trailing spaces still count as the end, while a remaining non-word
    // character makes it false.
    bool atEnd()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        return m_pos >= m_text.size();
    }

private:
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

    QStringView m_text;
    qsizetype m_pos = 0;
};

bool is(QStringView word, QStringView keyword)
{
    return word.compare(keyword, Qt::CaseInsensitive) == 0;
}

// N is deduced from the table passed in, so the tables can differ in size.
template <size_t N>
bool isOneOf(QStringView word, const std::array<QStringView, N>& keywords)
{
    for (QStringView k : keywords)
        if (is(word, k))
            return true;
    return false;
}

// isql's SET commands that only change how isql itself behaves or displays.
constexpr std::array<QStringView, 29> clientSetCommands = {
    u"ECHO", u"LIST", u"NAMES", u"STATS", u"STAT", u"STATISTIC_OUTPUT", u"COUNT",
    u"TIME", u"PLAN", u"PLANONLY", u"EXPLAIN", u"BLOB", u"BLOBDISPLAY", u"HEAD", u"HEADING",
    u"ROWCOUNT", u"MAXROWS", u"BAIL", u"WARNINGS", u"WARNING", u"WNG", u"SQLDA_DISPLAY",
    u"KEEP_TRAN_PARAMS", u"KEEP_TRAN", u"EXEC_PATH_DISPLAY", u"PER_TABLE_STATS", u"PER_TAB",
    u"LOCAL_TIMEOUT", u"CONNECT_TIMEOUT"};

// isql commands other than SET that only display or redirect output.
constexpr std::array<QStringView, 9> clientCommands = {
    u"SHOW", u"HELP", u"OUTPUT", u"OUT", u"EDIT", u"SHELL", u"BLOBDUMP", u"BLOBVIEW", u"COPY"};

constexpr std::array<QStringView, 8> ddlWords = {
    u"CREATE", u"ALTER", u"DROP", u"RECREATE", u"DECLARE", u"COMMENT", u"GRANT", u"REVOKE"};

// Only kind is set; autoDdl stays -1 and refusal stays empty.
ScriptCommand make(ScriptCommand::Kind kind)
{
    ScriptCommand command;
    command.kind = kind;
    return command;
}

ScriptCommand refused(const QString& why)
{
    ScriptCommand command = make(ScriptCommand::Kind::Refused);
    command.refusal = why;
    return command;
}

// The command name is inserted as Latin-1 text into the translated message.
ScriptCommand notInOpenDatabase(const char* command)
{
    return refused(_("%1 is not supported in a script of an open database.").arg(QLatin1String(command)));
}

// COMMIT/ROLLBACK followed only by WORK, RETAIN, SNAPSHOT (isql's and the engine's forms).
bool onlyTransactionWords(Words& words)
{
    // Example: "COMMIT WORK" and "ROLLBACK RETAIN" pass. "ROLLBACK TO SAVEPOINT S1" fails at TO
    // and goes to the engine as Sql.
    while (!words.atEnd()) {
        QStringView w = words.next();
        if (!is(w, u"WORK") && !is(w, u"RETAIN") && !is(w, u"SNAPSHOT"))
            return false;
    }
    return true;
}

ScriptCommand classifySet(Words& words)
{
    // GENERATOR and STATISTICS change the database, so they go to the engine as Ddl and take part
    // in the autoddl commits.
    const QStringView second = words.next();
    if (is(second, u"GENERATOR") || is(second, u"STATISTICS"))
        return make(ScriptCommand::Kind::Ddl);
    if (is(second, u"TRANSACTION"))
        return refused(_("SET TRANSACTION is not supported in a script: the script runs in the "
                         "transaction of the open database."));
    if (is(second, u"AUTODDL") || is(second, u"AUTO")) {
        ScriptCommand command = make(ScriptCommand::Kind::AutoDdl);
        const QStringView value = words.next();
        // Example: both "SET AUTODDL" and "SET AUTODDL YES" give -1, which the runner treats as a
        // toggle.
        command.autoDdl = is(value, u"ON") ? 1 : is(value, u"OFF") ? 0 : -1;
        return command;
    }
    // When second is SQL but the next word is not DIALECT, that word is used up and the statement
    // falls through to the checks below, ending as Sql.
    if (is(second, u"SQL") && is(words.next(), u"DIALECT")) {
        // Statements run in the connection's dialect 1; a script written for another
        // dialect would mean something else here (isql only warns and goes on).
        const QStringView dialect = words.next();
        // Only the exact text 1, or no number at all, passes; "01" or "3" is refused. At most 10
        // characters of the given dialect are quoted.
        if (dialect.isEmpty() || dialect == u"1")
            return make(ScriptCommand::Kind::Skip);
        return refused(_("SET SQL DIALECT %1 is not supported: the database is used in SQL dialect 1.")
                           .arg(dialect.left(10)));
    }
    // Checked after the SET forms above, so GENERATOR, TRANSACTION, AUTODDL and SQL DIALECT never
    // reach this list.
    if (isOneOf(second, clientSetCommands))
        return make(ScriptCommand::Kind::Skip);
    return make(ScriptCommand::Kind::Sql); // anything else: the engine decides
}

} // namespace

ScriptCommand ScriptCommand::classify(QStringView statement)
{
    Words words(statement);
    const QStringView first = words.next();
    // An empty first word means the statement begins with something other than a word, such as a
    // comment or a parenthesis.
    if (first.isEmpty())
        return make(Kind::Sql);

    if (is(first, u"SET"))
        return classifySet(words);
    if (is(first, u"COMMIT"))
        return onlyTransactionWords(words) ? make(Kind::Commit) : make(Kind::Sql);
    if (is(first, u"ROLLBACK"))
        return onlyTransactionWords(words) ? make(Kind::Rollback) : make(Kind::Sql);
    if (is(first, u"CONNECT"))
        return notInOpenDatabase("CONNECT");
    // IN is taken as INPUT.
    if (is(first, u"INPUT") || is(first, u"IN"))
        return refused(_("INPUT is not supported in a script: a script cannot read other files."));
    // Only a bare EXIT or QUIT ends the script; with further words the statement goes to the
    // engine.
    if (is(first, u"EXIT") || is(first, u"QUIT"))
        return words.atEnd() ? make(Kind::End) : make(Kind::Sql);
    if (isOneOf(first, clientCommands))
        return make(Kind::Skip);
    if (isOneOf(first, ddlWords)) {
        const QStringView second = words.next();
        // Only CREATE and DROP of DATABASE or SCHEMA are refused; ALTER DATABASE and the like stay
        // Ddl.
        if (is(second, u"DATABASE") || is(second, u"SCHEMA")) {
            if (is(first, u"CREATE"))
                return notInOpenDatabase("CREATE DATABASE");
            if (is(first, u"DROP"))
                return notInOpenDatabase("DROP DATABASE");
        }
        return make(Kind::Ddl);
    }
    return make(Kind::Sql);
}
