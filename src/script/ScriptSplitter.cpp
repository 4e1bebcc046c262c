/*
 * Splits a script into statements in a single forward pass of Scanner over the text, tracking the
 * line and column where each statement starts. Scanner::run walks the text one character at a
 * time. It skips blanks and comments, and it jumps over quoted parts whole, so a terminator inside
 * them does not count. At each terminator it hands the text between m_start and m_end to
 * finishStatement, which runs parseSetTerm on it and then either switches m_terminator for the
 * rest of the scan or appends the statement. The first unclosed quote, unclosed comment or faulty
 * SET TERM fills the error fields and stops the scan, keeping the statements found before it.
 */
#include "script/ScriptSplitter.h"

#include "base/Translation.h"

#include <QStringView>

namespace {

bool isBlank(QChar c)
{
    // U+FEFF counts as blank, so a leading byte order mark never starts a statement; isSpace()
    // adds the other Unicode spaces.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'
        || c == QChar(0xFEFF) || c.isSpace();
}

bool isWordChar(QChar c)
{
    // The q-string check in Scanner::run uses this too: a q after a word character, as in
    // abcq'..., belongs to a name and opens no q-string.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Closing delimiter of a q-string opened with `open` (q'{...}', q'(...)', q'!...!').
QChar closingOf(QChar open)
{
    // A bracket opener closes with its partner; any other character, e.g. '!' in q'!...!', closes
    // with itself.
    switch (open.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
    }
}

// Skips blanks from `pos`; returns the position of the next non-blank character.
qsizetype skipBlanks(QStringView text, qsizetype pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// Reads the word at `pos` (letters, digits, '_', '$').
QStringView wordAt(QStringView text, qsizetype pos)
{
    qsizetype end = pos;
    while (end < text.size() && isWordChar(text[end]))
        ++end;
    // Gives an empty view when `pos` is not on a word character or is at the end of the text.
    return text.mid(pos, end - pos);
}

bool startsComment(QStringView text, qsizetype pos)
{
    // Both openers need two characters, so a lone '/' or '-' at the last position never starts a
    // comment.
    return pos + 1 < text.size()
        && ((text[pos] == u'/' && text[pos + 1] == u'*') || (text[pos] == u'-' && text[pos + 1] == u'-'));
}

// Skips blanks and comments from `pos` (an unclosed block comment runs to the end).
qsizetype skipBlanksAndComments(QStringView text, qsizetype pos)
{
    for (;;) {
        pos = skipBlanks(text, pos);
        if (!startsComment(text, pos))
            return pos;
        if (text[pos] == u'/') {
            const qsizetype close = text.indexOf(u"*/", pos + 2);
            pos = close < 0 ? text.size() : close + 2;
        } else {
            // A line comment stops before its line end; the next loop round skips that line end as
            // a blank.
            while (pos < text.size() && text[pos] != u'\n' && text[pos] != u'\r')
                ++pos;
        }
    }
}

struct SetTerm
{
    // No means the statement runs as written; Valid changes the terminator; Missing and Trailing
    // become errors in Scanner::finishStatement.
    enum Kind { No, Valid, Missing, Trailing } kind = No;
    QString terminator;
};

// Reads "SET TERM <new>" (also SET TERMINATOR), with comments allowed between the words.
// Anything after the new terminator but blanks and comments makes it Trailing: most often
// the SET TERM command's own terminator was forgotten and the next statement ran into it.
SetTerm parseSetTerm(QStringView text)
{
    SetTerm result;
    const QStringView first = wordAt(text, 0);
    if (first.compare(u"SET", Qt::CaseInsensitive) != 0)
        return result;
    qsizetype pos = skipBlanksAndComments(text, first.size());
    // Nothing skipped after SET (the text ends there or a symbol follows, as in SET(...)) means
    // this is no SET TERM.
    if (pos == first.size())
        return result;
    const QStringView second = wordAt(text, pos);
    if (second.compare(u"TERM", Qt::CaseInsensitive) != 0
        && second.compare(u"TERMINATOR", Qt::CaseInsensitive) != 0)
        return result;
    pos += second.size();
    // A symbol right after the keyword, e.g. SET TERM^, also gives No, so the new terminator must
    // be set off by a blank or a comment.
    if (pos < text.size() && !isBlank(text[pos]) && !startsComment(text, pos))
        return result; // "SET TERMX": not ours
    pos = skipBlanksAndComments(text, pos);
    qsizetype end = pos;
    // The new terminator is the run of characters up to a blank or comment start: 'SET TERM ^'
    // gives '^', 'SET TERM !!' gives '!!'.
    while (end < text.size() && !isBlank(text[end]) && !startsComment(text, end))
        ++end;
    result.terminator = text.mid(pos, end - pos).toString();
    // Trace: 'SET TERM ^ SELECT 1' (the ';' after ^ forgotten) reads '^', then finds SELECT, so
    // Trailing; 'SET TERM' alone gives an empty terminator, so Missing.
    if (result.terminator.isEmpty())
        result.kind = SetTerm::Missing;
    else if (skipBlanksAndComments(text, end) < text.size())
        result.kind = SetTerm::Trailing;
    else
        result.kind = SetTerm::Valid;
    return result;
}

// Holds the scan position, the current line and the start of the statement being collected; one
// Scanner serves one split() call.
class Scanner
{
public:
    Scanner(const QString& script, const QString& terminator)
        : m_text(script), m_terminator(terminator)
    {
    }

    ScriptSplitResult run();

private:
    // Takes the index just past a line end; m_lineStart lets run() turn m_pos into a 1-based
    // column.
    void newLine(qsizetype nextLineStart)
    {
        ++m_line;
        m_lineStart = nextLineStart;
    }
    // Moves over a quoted part opened at m_pos; false when the closing quote is missing.
    bool skipQuoted(QChar close, qsizetype contentStart, bool qString);
    bool skipBlockComment();
    void skipLineComment();
    bool atTerminator() const;
    // Ends the current statement; false when it was an invalid SET TERM.
    bool finishStatement();
    void fail(const QString& text, int line, qsizetype from);

    // A view into the script given to split(), which must stay alive during run(); statements are
    // copied into QString before they are returned.
    QStringView m_text;
    // Replaced after a Valid SET TERM, so the later statements split at the new terminator.
    QString m_terminator;
    ScriptSplitResult m_result;
    qsizetype m_pos = 0;
    int m_line = 1;
    qsizetype m_lineStart = 0;

    qsizetype m_start = -1; // first significant character of the current statement
    qsizetype m_end = 0;    // just past its last significant character
    // 1-based line and column of m_start, taken when the statement's first significant character
    // is seen.
    int m_startLine = 0;
    int m_startColumn = 0;
};

ScriptSplitResult Scanner::run()
{
    const qsizetype size = m_text.size();
    while (m_pos < size) {
        const QChar c = m_text[m_pos];
        const QChar next = m_pos + 1 < size ? m_text[m_pos + 1] : QChar();
        if (c == u'\n') {
            newLine(++m_pos);
            continue;
        }
        // \r\n counts as one line end: the \r is passed over and the \n after it counts the line,
        // while a lone \r (old Mac) counts it itself.
        if (c == u'\r') {
            ++m_pos;
            if (next != u'\n')
                newLine(m_pos);
            continue;
        }
        if (isBlank(c)) {
            ++m_pos;
            continue;
        }
        // m_end is not moved over comments, so a comment after a statement's last token stays out
        // of its text, while one between tokens stays in.
        if (c == u'-' && next == u'-') {
            skipLineComment();
            continue;
        }
        if (c == u'/' && next == u'*') {
            const int line = m_line;
            // The error quotes from the statement's start when the comment sits inside one,
            // otherwise from the comment itself.
            const qsizetype from = m_start >= 0 ? m_start : m_pos;
            if (!skipBlockComment()) {
                fail(_("Unterminated comment: the closing */ is missing."), line, from);
                return m_result;
            }
            continue;
        }
        // Reached only outside quotes and comments, because those are consumed whole in the other
        // branches.
        if (atTerminator()) {
            m_pos += m_terminator.size();
            if (!finishStatement())
                return m_result;
            continue;
        }

        // The first significant character after a terminator starts the next statement; blanks and
        // comments never get here.
        if (m_start < 0) {
            m_start = m_pos;
            m_startLine = m_line;
            m_startColumn = int(m_pos - m_lineStart) + 1;
        }
        const int line = m_line;
        bool closed = true;
        QString error;
        if (c == u'\'' || c == u'"') {
            closed = skipQuoted(c, m_pos + 1, false);
            error = c == u'\'' ? _("Unterminated string: the closing quote is missing.")
                               : _("Unterminated quoted identifier: the closing double quote is missing.");
        } else if ((c == u'q' || c == u'Q') && next == u'\'' && m_pos + 2 < size
                   && (m_pos == 0 || !isWordChar(m_text[m_pos - 1]))) {
            // The content starts after q' and the delimiter: for q'{abc}' the search for '}'
            // starts at index 3.
            closed = skipQuoted(closingOf(m_text[m_pos + 2]), m_pos + 3, true);
            error = _("Unterminated string: the closing quote is missing.");
        } else {
            ++m_pos;
        }
        // An unclosed quote runs to the end of the text, so the scan stops and the error quotes
        // from the statement start.
        if (!closed) {
            fail(error, line, m_start);
            return m_result;
        }
        // Moves only past significant characters and quoted parts, marking where the statement
        // text ends.
        m_end = m_pos;
    }
    // Errors from a trailing SET TERM still reach m_result; the return value is not needed, since
    // both outcomes return m_result.
    finishStatement(); // a last statement without terminator runs as well
    return m_result;
}

bool Scanner::skipQuoted(QChar close, qsizetype contentStart, bool qString)
{
    const qsizetype size = m_text.size();
    // Line ends inside the quoted part are still counted, so later statements get the right line.
    for (qsizetype i = contentStart; i < size; ++i) {
        const QChar c = m_text[i];
        if (c == u'\n') {
            newLine(i + 1);
        } else if (c == u'\r') {
            if (i + 1 >= size || m_text[i + 1] != u'\n')
                newLine(i + 1);
        } else if (c == close) {
            if (!qString) {
                // A doubled quote stands for the quote itself and stays inside.
                if (i + 1 < size && m_text[i + 1] == close) {
                    ++i;
                    continue;
                }
                m_pos = i + 1;
                return true;
            }
            // A q-string ends only at its delimiter followed directly by a quote: q'{a}b}' passes
            // the first '}' and ends at the second.
            if (i + 1 < size && m_text[i + 1] == u'\'') {
                m_pos = i + 2;
                return true;
            }
        }
    }
    // At the end of the text m_pos is left at the opening quote and run() reports the failure.
    return false;
}

bool Scanner::skipBlockComment()
{
    const qsizetype size = m_text.size();
    for (qsizetype i = m_pos + 2; i < size; ++i) {
        const QChar c = m_text[i];
        if (c == u'\n') {
            newLine(i + 1);
        } else if (c == u'\r') {
            if (i + 1 >= size || m_text[i + 1] != u'\n')
                newLine(i + 1);
        } else if (c == u'*' && i + 1 < size && m_text[i + 1] == u'/') {
            m_pos = i + 2;
            return true;
        }
    }
    return false;
}

void Scanner::skipLineComment()
{
    const qsizetype size = m_text.size();
    // Stops before the line end without consuming it, so run() counts that line.
    while (m_pos < size && m_text[m_pos] != u'\n' && m_text[m_pos] != u'\r')
        ++m_pos;
}

bool Scanner::atTerminator() const
{
    // m_terminator is never empty: split() ensures this for the first terminator, and parseSetTerm
    // reports an empty new one as Missing.
    if (m_text[m_pos] != m_terminator[0])
        return false;
    return m_terminator.size() == 1 || m_text.mid(m_pos, m_terminator.size()) == m_terminator;
}

bool Scanner::finishStatement()
{
    // Only blanks and comments since the last terminator, as with ';;': no statement is listed.
    if (m_start < 0)
        return true; // empty statement
    const qsizetype start = m_start;
    m_start = -1;
    QStringView text = m_text.mid(start, m_end - start);
    // A Valid SET TERM is consumed and not listed. In the error cases, errorStatement is narrowed
    // to this statement alone, replacing fail()'s text that runs to the end of the script.
    const SetTerm setTerm = parseSetTerm(text);
    switch (setTerm.kind) {
    case SetTerm::No:
        break;
    case SetTerm::Valid:
        m_terminator = setTerm.terminator;
        return true;
    case SetTerm::Missing:
        fail(_("SET TERM without a new terminator."), m_startLine, start);
        m_result.errorStatement = text.toString();
        return false;
    case SetTerm::Trailing:
        fail(_("Unexpected text after SET TERM %1: is the terminator of the SET TERM command missing?")
                 .arg(setTerm.terminator),
             m_startLine, start);
        m_result.errorStatement = text.toString();
        return false;
    }
    m_result.statements.append(ScriptStatement{text.toString(), m_startLine, m_startColumn, int(start)});
    return true;
}

void Scanner::fail(const QString& text, int line, qsizetype from)
{
    m_result.errorText = text;
    m_result.errorLine = line;
    // Takes everything from `from` to the end of the script, since an unclosed part has no known
    // end.
    m_result.errorStatement = m_text.mid(from).trimmed().toString();
}

} // namespace

ScriptSplitResult ScriptSplitter::split(const QString& script, const QString& terminator)
{
    Q_ASSERT(!terminator.isEmpty());
    // In release builds an empty terminator falls back to ';', so atTerminator always has a first
    // character to compare.
    return Scanner(script, terminator.isEmpty() ? QStringLiteral(";") : terminator).run();
}
