#pragma once

#include "tools/tToolOperation.h"

#include <QVariant>
#include <functional>

// The texts by which the job editor shows a tool and its program.
namespace ToolDescriptions {

// A GWK program: its number text, then " | " and its file name and " | " and its mode,
// each only when it is not null (a row with only a name gives " | " and the name).
QString gwkProgramText(const QVariant& number, const QVariant& fileName, const QVariant& mode);
// The description of a tool named `toolName` whose type has `script`, with `program`:
// ERGOSPIN and MODBUS tools show the number in decimal, GWK tools the text `gwkText`
// gives for it; other kinds show neither kind nor program.
tToolOperation describe(const QString& script, const QString& toolName, int program,
                        const std::function<QString(int program)>& gwkText);

} // namespace ToolDescriptions
