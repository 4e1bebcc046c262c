#include "tools/ToolScript.h"

#include <QStringList>

namespace ToolScript {

QString typeValue(const QString& script)
{
    const QStringList lines = QString(script).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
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
