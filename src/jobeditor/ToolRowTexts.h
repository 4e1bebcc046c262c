#pragma once

#include "tools/tToolOperation.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

// How the job editor shows the cells of a tool row, and what it accepts in them.
//
// Tool and program texts come from the tools window's descriptions (`describe`). That
// window holds the GWK programs of one tool only, so a GWK program of any other tool is
// read from the GWK table instead of showing an empty cell. Texts are kept until clear():
// call it whenever tools or programs may have changed (a pick, a new job). Without a
// tools window the cells show their numbers.
class ToolRowTexts
{
public:
    using Describe = std::function<tToolOperation(int tool, int program)>;

    void setDescribe(Describe describe);
    void clear() { m_cache.clear(); }

    // The tool's kind ("GWK", "ERGOSPIN", "MODBUS" or empty); empty for no tool.
    QString kind(int tool);
    // "Tool": the tool's name; empty when the cell is empty.
    QString toolText(const QVariant& tool);
    // "Prg.": with tool and program both set, the program's text (the number for ERGOSPIN
    // and MODBUS tools, the GWK program's number, name and mode for GWK tools); otherwise
    // empty. Throws FbError when the GWK table cannot be read.
    QString programText(const QVariant& tool, const QVariant& program);

    // "Socket" and "Station": the value, or "0 (don't use socket)" / "0 (station not
    // defined)" when it is not a non-zero whole number.
    static QString socketText(const QVariant& socket);
    static QString stationText(const QVariant& station);
    // Whether a socket or station cell is drawn greyed: 0 or empty.
    static bool isGreyed(const QVariant& value);
    // An entry for a number cell: a whole number from 0 to `highest` (blanks around it
    // allowed). False for anything else.
    static bool readNumber(const QString& text, int highest, int* value);

private:
    const tToolOperation& description(int tool, int program);

    Describe m_describe;
    QHash<quint64, tToolOperation> m_cache;
};
