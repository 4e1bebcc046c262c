/*
 * Adjusts the tool list's record model. It finds model columns by TOOL field name through the
 * controller's polymorphic source, copies an edited SHORT value into the NAME column, and checks
 * numeric cells against their column's value type. Boolean columns show translated True and False
 * words for display, while the edit role keeps the stored text.
 */
#include "tools/ToolListModel.h"

#include "datasource/DataController.h"
#include "base/Translation.h"
#include "datasource/TPolymorphDataSource.h"


// Gives -1 when there is no controller, when its source is not a TPolymorphDataSource, or when the
// source reports handle 0 for the field.
int ToolListModel::columnOfField(const QString& field) const
{
    DataController* detail = controller();
    const auto* source = detail ? dynamic_cast<const TPolymorphDataSource*>(detail->source()) : nullptr;
    if (!source)
        return -1;
    const int handle = source->handleOfField(field);
    return handle == 0 ? -1 : detail->columnOfItemHandle(handle);
}

bool ToolListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // SHORT is stored first; if that fails, NAME is left untouched. The result of the NAME write
    // becomes the return value, so a failure there returns false although SHORT has already
    // changed.
    if (!RecordSourceModel::setData(index, value, role))
        return false;
    if (index.column() == columnOfField(QStringLiteral("SHORT"))) {
        const int name = columnOfField(QStringLiteral("NAME"));
        if (name >= 0)
            return RecordSourceModel::setData(this->index(index.row(), name), value, role);
    }
    return true;
}

const QString* ToolListModel::valueTypeOf(const QModelIndex& index) const
{
    const DataController* detail = controller();
    // An index whose column is at or beyond the controller's column count has no value type.
    if (!index.isValid() || index.model() != this || !detail || index.column() >= detail->columnCount())
        return nullptr;
    return &detail->column(index.column()).valueType;
}

bool ToolListModel::fitsItsColumn(const QModelIndex& index) const
{
    // Only numbers are read by a rule: the cell's value is read only for a numeric column.
    const QString* valueType = valueTypeOf(index);
    if (!valueType || !RecordSourceModel::isNumericType(*valueType))
        return true;
    return TPolymorphDataSource::valueFitsType(RecordSourceModel::data(index, Qt::EditRole), *valueType);
}

QString ToolListModel::shownText(const QModelIndex& index, bool* fits) const
{
    const QString* valueType = valueTypeOf(index);
    const QVariant value = RecordSourceModel::data(index, Qt::DisplayRole);
    if (fits)
        *fits = !valueType || !RecordSourceModel::isNumericType(*valueType)
            || TPolymorphDataSource::valueFitsType(value, *valueType);
    if (valueType && *valueType == QLatin1String("Boolean"))
        return booleanText(value.toString());
    return value.toString();
}

QString ToolListModel::booleanText(const QString& stored)
{
    if (stored.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return _("True");
    if (stored.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return _("False");
    return stored;
}

QVariant ToolListModel::data(const QModelIndex& index, int role) const
{
    // a yes/no parameter is stored as "True" or "False" and read in the planner's language
    if (role == Qt::DisplayRole) {
        const QString* valueType = valueTypeOf(index);
        if (valueType && *valueType == QLatin1String("Boolean"))
            return booleanText(RecordSourceModel::data(index, role).toString());
    }
    if (role != NotFittingRole && role != Qt::ToolTipRole)
        return RecordSourceModel::data(index, role);
    // An invalid index or a fitting cell gives false for NotFittingRole and no tool tip; otherwise
    // the tip names the edit value and the ValueTypeRole text.
    if (!index.isValid() || fitsItsColumn(index))
        return role == NotFittingRole ? QVariant(false) : QVariant();
    if (role == NotFittingRole)
        return true;
    return _("\"%1\" is not a valid %2 value")
        .arg(RecordSourceModel::data(index, Qt::EditRole).toString(),
             RecordSourceModel::data(index, ValueTypeRole).toString());
}
