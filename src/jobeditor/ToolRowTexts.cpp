/*
 * Turns the cells of a job's tool rows into display texts and checks typed numbers. Tool and
 * program texts go through description(). It caches what the describe function returns for each
 * tool and program pair. For a GWK tool whose description has no program text, it reads that text
 * from the GWK table instead. setDescribe and clear empty the cache. The socket, station, greying
 * and number helpers are static and keep no state.
 */
#include "jobeditor/ToolRowTexts.h"

#include "base/NumberEntry.h"
#include "base/Translation.h"
#include "station/txQuery.h"
#include "tools/ToolDescriptions.h"

namespace {

bool isSet(const QVariant& value)
{
    // An empty string counts as unset, the same as an invalid or null value.
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

// The value as a non-zero whole number, 0 when it is not one.
int nonZeroNumber(const QVariant& value)
{
    bool ok = false;
    // Blanks are trimmed before parsing: " 3 " gives 3, while "3a" or "" fail and give 0.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : 0;
}

QString zeroOr(const QVariant& value, const QString& zeroText)
{
    // Shows the value's own text rather than the parsed number, so " 5" stays " 5". "0", "abc" or
    // an empty value show zeroText.
    return nonZeroNumber(value) != 0 ? value.toString() : zeroText;
}

} // namespace

void ToolRowTexts::setDescribe(Describe describe)
{
    m_describe = std::move(describe);
    // The cached texts were made by the old function, so they are dropped.
    m_cache.clear();
}

const tToolOperation& ToolRowTexts::description(int tool, int program)
{
    // The tool goes in the high 32 bits and the program in the low 32: tool 3 with program 7 gives
    // 0x0000000300000007. The cast through quint32 keeps a negative program from filling the tool
    // half with sign bits.
    const quint64 key = (quint64(quint32(tool)) << 32) | quint32(program);
    auto found = m_cache.find(key);
    if (found != m_cache.end())
        return *found;
    // Without a describe function an empty description is cached, so later lookups of the pair
    // return it at once.
    tToolOperation described = m_describe ? m_describe(tool, program) : tToolOperation();
    // Only a GWK description with empty program text leads to the query. The first row found
    // supplies number, name and mode.
    if (described.kind == QLatin1String("GWK") && described.programText.isEmpty()) {
        txQuery q(QStringLiteral("select WKZGNR, DATEINAME, MODUS from GWK where TOOL = ? and PROGRAM = ?"),
                  {tool, program});
        if (!q.eof())
            described.programText = ToolDescriptions::gwkProgramText(q.value(0), q.value(1), q.value(2));
    }
    // The result is cached even when the query found no row, so the table is read at most once per
    // pair until the cache is cleared.
    return *m_cache.insert(key, described);
}

QString ToolRowTexts::kind(int tool)
{
    // Tool 0 stands for no tool, so no lookup is made.
    return tool == 0 ? QString() : description(tool, 0).kind;
}

QString ToolRowTexts::toolText(const QVariant& tool)
{
    if (!isSet(tool))
        return QString();
    if (!m_describe)
        return tool.toString(); // no tools window to name it
    return description(tool.toInt(), 0).toolName;
}

QString ToolRowTexts::programText(const QVariant& tool, const QVariant& program)
{
    if (!isSet(tool) || !isSet(program))
        return QString();
    if (!m_describe)
        return program.toString();
    return description(tool.toInt(), program.toInt()).programText;
}

QString ToolRowTexts::socketText(const QVariant& socket)
{
    return zeroOr(socket, _("0 (don't use socket)"));
}

QString ToolRowTexts::stationText(const QVariant& station)
{
    return zeroOr(station, _("0 (station not defined)"));
}

bool ToolRowTexts::isGreyed(const QVariant& value)
{
    return !isSet(value) || nonZeroNumber(value) == 0;
}

bool ToolRowTexts::readNumber(const QString& text, int highest, int* value)
{
    // Accepts 0 through highest. Both a failed read and an empty entry return false and leave
    // *value untouched.
    const NumberEntry::Reading number = NumberEntry::read(text, NumberEntry::wholeField(QString(), 0, highest));
    if (!number.ok || number.empty)
        return false;
    if (value)
        *value = int(number.value);
    return true;
}
