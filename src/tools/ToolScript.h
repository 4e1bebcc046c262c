#pragma once

// Layer tools: tools, tool types, parameters, programs and the tightening operations
// overview; the rules behind the Tools tab.

#include <QString>
#include <QStringList>

// The kind of a tool, chosen by the `Type` key of its tool type's script.
enum class ToolKind
{
    Manual,   // anything else, or no Type line: no program
    Gwk,      // a list of programs of its own (table GWK)
    ErgoSpin, // a plain program number
    Modbus    // a plain program number
};

// Reading a tool type's script: lines of key=value. The key is matched regardless of
// letter case; the value is everything after the first '=' of the line, taken in upper
// case and compared exactly ("Type=MANUAL;Level=10" is one line whose value matches no
// kind, so it is a manual tool).
namespace ToolScript {

// The lines of a script: CR LF, LF and a bare CR each end a line, so that a script reads
// alike whatever line ends it was written with.
QStringList lines(const QString& script);
// The line end a script uses (the first one it has): "\r\n", "\r", or "\n" for a script
// without any.
QString lineEnd(const QString& script);
// `text` with every line end made `end`.
QString withLineEnds(const QString& text, const QString& end);
// The upper-cased value of the first `Type` line; empty when there is none.
QString typeValue(const QString& script);
ToolKind kindOf(const QString& script);
// "GWK", "ERGOSPIN", "MODBUS"; empty for a manual tool.
QString kindName(ToolKind kind);
inline bool isProgramNumberKind(ToolKind kind) { return kind == ToolKind::ErgoSpin || kind == ToolKind::Modbus; }
// The script as it is stored: a null, empty or blank one becomes `emptyWord` (the
// translated word "empty").
QString storedScript(const QString& edited, const QString& emptyWord);

} // namespace ToolScript
