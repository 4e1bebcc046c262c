/*
 * Splits tool type scripts into lines whatever their line ends, finds the line end a script uses,
 * and reads its Type key to choose a ToolKind. kindOf rests on typeValue and typeValue on lines,
 * so all three treat CR LF, LF and a bare CR alike.
 */
#include "tools/ToolScript.h"

#include <QStringList>

namespace ToolScript {

QStringList lines(const QString& script)
{
    // CR LF, a bare LF and a bare CR each end a line.
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // A trailing line end still yields a final empty line: "a\r\nb\n" gives "a", "b" and "",
        // and an empty script gives one empty line.
        result << script.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    result << script.mid(start);
    return result;
}

QString lineEnd(const QString& script)
{
    qsizetype at = 0;
    while (at < script.size() && script.at(at) != QLatin1Char('\r') && script.at(at) != QLatin1Char('\n'))
        ++at;
    // A script with no line end, or whose first line end is LF, gives "\n"; a CR followed by LF
    // gives "\r\n".
    if (at == script.size() || script.at(at) == QLatin1Char('\n'))
        return QStringLiteral("\n");
    return at + 1 < script.size() && script.at(at + 1) == QLatin1Char('\n') ? QStringLiteral("\r\n")
                                                                             : QStringLiteral("\r");
}

QString withLineEnds(const QString& text, const QString& end)
{
    return lines(text).join(end);
}

QString typeValue(const QString& script)
{
    for (const QString& line : lines(script)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The text before the first '=' must equal Type apart from letter case; a blank before or
        // after it makes the line not match.
        if (line.left(equals).compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).toUpper();
    }
    return {};
}

ToolKind kindOf(const QString& script)
{
    const QString value = typeValue(script);
    if (value == QLatin1String("GWK"))
        return ToolKind::Gwk;
    if (value == QLatin1String("ERGOSPIN"))
        return ToolKind::ErgoSpin;
    if (value == QLatin1String("MODBUS"))
        return ToolKind::Modbus;
    return ToolKind::Manual;
}

QString kindName(ToolKind kind)
{
    switch (kind) {
    case ToolKind::Gwk: return QStringLiteral("GWK");
    case ToolKind::ErgoSpin: return QStringLiteral("ERGOSPIN");
    case ToolKind::Modbus: return QStringLiteral("MODBUS");
    case ToolKind::Manual: break;
    }
    return {};
}

QString storedScript(const QString& edited, const QString& emptyWord)
{
    return edited.trimmed().isEmpty() ? emptyWord : edited;
}

} // namespace ToolScript
