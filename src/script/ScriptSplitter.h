#pragma once

#include <QList>
#include <QString>

// One statement of a script: its text without the terminator and without the comments
// and blanks before it, and where it starts in the script (line and column 1-based,
// offset 0-based, all in UTF-16 units of the script text).
struct ScriptStatement
{
    QString text;
    int line = 0;
    int column = 0;
    int offset = 0;
};

// The statements of a script in their order. When the script ends inside a string, a
// quoted identifier or a block comment, or has a SET TERM without a new terminator or with
// more than blanks and comments after it (its own terminator forgotten),
// the statements before that point are listed and `errorText` says what is wrong;
// `errorLine` is the line where the faulty part starts and `errorStatement` its text.
struct ScriptSplitResult
{
    QList<ScriptStatement> statements;
    QString errorText;
    int errorLine = 0;
    QString errorStatement;

    bool hasError() const { return !errorText.isEmpty(); }
};

// Splits the text of a Firebird SQL script into statements at the terminator (";" at
// first). `SET TERM <new> <current>` changes the terminator (any length, any case of the
// keywords, comments allowed between the words) and is consumed here. A terminator inside a single-quoted string, a
// double-quoted identifier, a "--" line comment or a block comment does not end a
// statement. Empty statements are dropped. A last statement without a terminator is
// kept (it runs like the others). Windows and old Mac line ends and a leading byte
// order mark are accepted.
class ScriptSplitter
{
public:
    static ScriptSplitResult split(const QString& script, const QString& terminator = QStringLiteral(";"));
};
