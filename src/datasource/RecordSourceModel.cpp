/*
 * Table model over a DataController: rows are the records of the bound source, columns are the
 * controller's columns, and every columnsChanged or recordsChanged resets the whole model. A cell
 * is read through its row's record handle and its column's bound item handle, and extra roles
 * expose the column's value type, item handle and maximum length to delegates. Edits are converted
 * by typedValue according to the column's value type and written through SetValue. An edit is
 * refused through editRefused when parsing fails or the source throws.
 */
#include "datasource/RecordSourceModel.h"

#include "base/NumberEntry.h"
#include "base/Translation.h"
#include "datasource/DataController.h"
#include "datasource/RecordSource.h"
#include "datasource/RecordSourceError.h"
#include "firebird/FbError.h"

#include <limits>

namespace {

bool isWhole(const QString& valueType)
{
    return valueType == QLatin1String("Integer") || valueType == QLatin1String("Smallint");
}

bool isReal(const QString& valueType)
{
    return valueType == QLatin1String("Float") || valueType == QLatin1String("Currency");
}

} // namespace

RecordSourceModel::RecordSourceModel(DataController* controller, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller)
{
    connect(controller, &DataController::columnsChanged, this, &RecordSourceModel::reset);
    connect(controller, &DataController::recordsChanged, this, &RecordSourceModel::reset);
}

void RecordSourceModel::reset()
{
    beginResetModel();
    endResetModel();
}

void RecordSourceModel::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    // With no rows or no columns, index(0, 0) would be invalid. Every cell is reported because
    // every cell's editable flag changed.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int RecordSourceModel::recordHandle(int row) const
{
    const RecordSource* source = m_controller ? m_controller->source() : nullptr;
    // -1 means no record; data() shows an empty cell for it.
    if (!source || row < 0 || row >= source->GetRecordCount())
        return -1;
    return source->GetRecordHandle(row);
}

int RecordSourceModel::rowCount(const QModelIndex& parent) const
{
    const RecordSource* source = m_controller ? m_controller->source() : nullptr;
    return parent.isValid() || !source ? 0 : source->GetRecordCount();
}

int RecordSourceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_controller ? 0 : m_controller->columnCount();
}

QVariant RecordSourceModel::data(const QModelIndex& index, int role) const
{
    // The model check rejects indexes that belong to other models.
    if (!index.isValid() || index.model() != this || !m_controller || index.column() >= columnCount())
        return {};
    const GridColumn& column = m_controller->column(index.column());
    switch (role) {
    case ValueTypeRole:
        return column.valueType;
    case ItemHandleRole:
        // An unbound column answers an invalid variant, not handle 0.
        return column.bound ? QVariant(column.itemHandle) : QVariant();
    case MaxLengthRole:
        return column.maxLength;
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const RecordSource* source = m_controller->source();
        const int handle = recordHandle(index.row());
        if (!source || handle < 0 || !column.bound)
            return {};
        const QVariant value = source->GetValue(handle, column.itemHandle);
        // Numbers with a fraction are shown, and edited, in the form of the program's language.
        if (isReal(column.valueType) && !value.isNull() && value.isValid())
            return NumberEntry::shownText(value.toString());
        return value;
    }
    default:
        return {};
    }
}

bool RecordSourceModel::isNumericType(const QString& valueType)
{
    return isWhole(valueType) || isReal(valueType);
}

QVariant RecordSourceModel::typedValue(const QVariant& value, const QString& valueType, const QString& caption,
                                       QString* refusal)
{
    const bool whole = isWhole(valueType);
    // Any other type passes through untouched, for example "String", "Boolean" or an empty type.
    if (!whole && !isReal(valueType))
        return value;
    if (value.isNull())
        return QVariant();
    // A non-text value for a Float or Currency column is returned as a double when it converts. A
    // whole-number column, or a value that does not convert, still goes through the text reader,
    // so the range check applies.
    if (value.typeId() != QMetaType::QString) {
        // A number handed over by the program, not typed.
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && !whole)
            return number;
    }
    const bool small = valueType == QLatin1String("Smallint");
    // Smallint is limited to -32768..32767 and Integer to the full qint32 range; the caption is
    // handed to the field together with the bounds.
    const NumberEntry::Field field = whole
        ? NumberEntry::wholeField(caption, small ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min(),
                                  small ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max())
        : NumberEntry::decimalField(caption);
    const NumberEntry::Reading typed = NumberEntry::read(value.toString(), field);
    if (!typed.ok) {
        if (refusal)
            *refusal = typed.refusal;
        return QVariant();
    }
    // A cleared entry becomes null, so an emptied numeric cell stores null rather than 0.
    if (typed.empty)
        return QVariant();
    return whole ? QVariant(int(typed.value)) : QVariant(typed.value);
}

bool RecordSourceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() already requires a bound column and a source, so `source` is not null below.
    if (role != Qt::EditRole || !index.isValid() || index.model() != this || !(flags(index) & Qt::ItemIsEditable))
        return false;
    RecordSource* source = m_controller->source();
    const GridColumn& column = m_controller->column(index.column());
    QString refusal;
    const QVariant typed = typedValue(value, column.valueType, column.caption, &refusal);
    // A refusal from the reader stops the edit before the source is touched.
    if (!refusal.isEmpty()) {
        emit editRefused(refusal);
        return false;
    }
    try {
        source->SetValue(recordHandle(index.row()), column.itemHandle, typed);
    } catch (const FbError& error) {
        emit editRefused(error.text());
        return false;
    } catch (const RecordSourceError& error) {
        emit editRefused(error.text());
        return false;
    }
    // An edit may change other cells of the record (a new tool number brings its values).
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

Qt::ItemFlags RecordSourceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || !m_controller || index.column() >= columnCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const GridColumn& column = m_controller->column(index.column());
    // A cell is editable only when the model, the column, its binding and a bound source all allow
    // it.
    if (m_editable && column.editable && column.bound && m_controller->source())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RecordSourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_controller || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& column = m_controller->column(section);
    if (role == Qt::DisplayRole)
        return column.caption;
    if (role == Qt::TextAlignmentRole && column.headerCentred)
        return int(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}
