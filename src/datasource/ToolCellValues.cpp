/*
 * Compares, converts and formats the cell values of tool lists, so that an edit is written only
 * when it changes something and in the form the stored field holds.
 */
#include "datasource/ToolCellValues.h"

#include "firebird/RowSet.h"

namespace {

bool isEmptyCell(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumeric(const QVariant& v)
{
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

namespace ToolCellValues {

bool same(const QVariant& a, const QVariant& b)
{
    // Example: null against "" is the same, but null against 0 is not.
    if (isEmptyCell(a) || isEmptyCell(b))
        return isEmptyCell(a) && isEmptyCell(b);
    if (isNumeric(a) || isNumeric(b)) {
        bool okA = false;
        bool okB = false;
        // Both sides are read as text, so 5 and "5.0" are equal; when either side does not read as
        // a number, e.g. "5,0", the texts are compared.
        const double x = a.toString().trimmed().toDouble(&okA);
        const double y = b.toString().trimmed().toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    return a.toString() == b.toString();
}

QVariant likeField(const QVariant& value, const RowSet& rows, const QString& field)
{
    const int column = rows.columnIndex(field);
    if (column < 0 || value.typeId() != QMetaType::QString)
        return value;
    // The first non-null value decides the field's kind; with no such value, or a value that is
    // not integral, the value stays as given.
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QVariant sample = rows.valueAt(row, column);
        if (sample.isNull())
            continue;
        if (!isIntegral(sample))
            return value;
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        const int number = text.toInt(&ok);
        // A text that is not a whole number, e.g. "1.5", stays text.
        return ok ? QVariant(number) : value;
    }
    return value;
}

QVariant parameterText(const QVariant& value)
{
    if (isEmptyCell(value))
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Up to 15 significant digits, so 0.1 is stored as "0.1" without a binary tail.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace ToolCellValues
