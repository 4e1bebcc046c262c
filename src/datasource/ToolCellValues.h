#pragma once

#include <QString>
#include <QVariant>

class RowSet;

// How cell values of a tool list compare and are stored.
namespace ToolCellValues {

// Whether two cells hold the same value: empty, null and empty text are alike; a number
// and a text that reads as the same number are alike.
bool same(const QVariant& a, const QVariant& b);
// `value` as the data type of `field` in `rows` holds it: a text that reads as a whole
// number becomes an integer when the field holds integers; an empty text becomes null
// there. Anything else stays as given.
QVariant likeField(const QVariant& value, const RowSet& rows, const QString& field);
// The text a parameter value is stored as (TT_VALUES.VAL): integers in decimal, floating
// point with a point, booleans as "True" / "False"; empty for an empty value.
QVariant parameterText(const QVariant& value);

} // namespace ToolCellValues
