#include "datasource/RecordSourceModel.h"

#include "base/Translation.h"
#include "datasource/DataController.h"
#include "datasource/RecordSource.h"
#include "datasource/RecordSourceError.h"
#include "firebird/FbError.h"

#include <limits>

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
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int RecordSourceModel::recordHandle(int row) const
{
    const RecordSource* source = m_controller ? m_controller->source() : nullptr;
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
    if (!index.isValid() || index.model() != this || !m_controller || index.column() >= columnCount())
        return {};
    const GridColumn& column = m_controller->column(index.column());
    switch (role) {
    case ValueTypeRole:
        return column.valueType;
    case ItemHandleRole:
        return column.bound ? QVariant(column.itemHandle) : QVariant();
    case MaxLengthRole:
        return column.maxLength;
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const RecordSource* source = m_controller->source();
        const int handle = recordHandle(index.row());
        if (!source || handle < 0 || !column.bound)
            return {};
        return source->GetValue(handle, column.itemHandle);
    }
    default:
        return {};
    }
}

QVariant RecordSourceModel::typedValue(const QVariant& value, const QString& valueType, bool* ok)
{
    *ok = true;
    const bool whole = valueType == QLatin1String("Integer") || valueType == QLatin1String("Smallint");
    const bool real = valueType == QLatin1String("Float") || valueType == QLatin1String("Currency");
    if (!whole && !real)
        return value;
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QVariant();
    const QString text = value.toString().trimmed();
    if (whole) {
        const qlonglong number = text.toLongLong(ok);
        const bool small = valueType == QLatin1String("Smallint");
        const qlonglong low = small ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
        const qlonglong high = small ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        if (!*ok || number < low || number > high) {
            *ok = false;
            return {};
        }
        return QVariant(int(number));
    }
    const double number = text.toDouble(ok);
    return *ok ? QVariant(number) : QVariant();
}

bool RecordSourceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.model() != this || !(flags(index) & Qt::ItemIsEditable))
        return false;
    RecordSource* source = m_controller->source();
    const GridColumn& column = m_controller->column(index.column());
    bool ok = false;
    const QVariant typed = typedValue(value, column.valueType, &ok);
    if (!ok) {
        emit editRefused(_("\"%1\" is not a valid value for this column").arg(value.toString()));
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
