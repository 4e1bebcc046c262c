/*
 * Builds the job editor's texts for a tool: its kind and program text, taken from its type's
 * script, and the joined text of a GWK program.
 */
#include "tools/ToolDescriptions.h"

#include "tools/ToolScript.h"

namespace ToolDescriptions {

QString gwkProgramText(const QVariant& number, const QVariant& fileName, const QVariant& mode)
{
    QString text;
    if (!number.isNull())
        text = number.toString();
    if (!fileName.isNull())
        text += QStringLiteral(" | ") + fileName.toString();
    if (!mode.isNull())
        text += QStringLiteral(" | ") + mode.toString();
    return text;
}

tToolOperation describe(const QString& script, const QString& toolName, int program,
                        const std::function<QString(int)>& gwkText)
{
    tToolOperation description;
    description.toolName = toolName;
    const ToolKind kind = ToolScript::kindOf(script);
    if (kind == ToolKind::Manual)
        return description;
    description.kind = ToolScript::kindName(kind);
    // A GWK tool without a gwkText callback gets an empty program text; ERGOSPIN and MODBUS tools
    // show the number, so 12 gives "12".
    description.programText = kind == ToolKind::Gwk ? (gwkText ? gwkText(program) : QString())
                                                    : QString::number(program);
    return description;
}

} // namespace ToolDescriptions
