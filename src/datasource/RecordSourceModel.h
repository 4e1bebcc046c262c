#pragma once

#include "datasource/DataController.h" // QPointer<DataController> below needs the complete type

#include <QAbstractTableModel>
#include <QPointer>

// A table model over a grid's data controller: one model column per controller column,
// one row per record of the bound source, in the source's record order. An edit goes to
// the source's SetValue with the value taken as the column's value type; when the source
// refuses it (a database error, a wrong entry), the cell keeps its old value and
// editRefused() carries the text for the window to show.
class RecordSourceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The column's value type ("Integer", "String", ...), for editors and painting.
    static constexpr int ValueTypeRole = Qt::UserRole + 1;
    // The item handle bound to the column (invalid when unbound).
    static constexpr int ItemHandleRole = Qt::UserRole + 2;
    // The longest text the column takes (0: no limit).
    static constexpr int MaxLengthRole = Qt::UserRole + 3;

    explicit RecordSourceModel(DataController* controller, QObject* parent = nullptr);

    DataController* controller() const { return m_controller; }
    // Whether cells may be edited at all (the columns say which ones).
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // The record handle of a row, -1 when there is none.
    int recordHandle(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // `value` as a cell of `valueType` takes it: whole numbers for "Integer" and "Smallint",
    // floating point for "Float" and "Currency", both read by the one number rule ("." and
    // "," as the decimal mark); an empty text is an empty value. A text that does not read as
    // such a number answers an invalid variant and sets `refusal` to the message, which
    // names the column `caption`.
    // Whether cells of `valueType` are read as numbers by typedValue (any other type takes
    // its value as it is).
    static bool isNumericType(const QString& valueType);
    static QVariant typedValue(const QVariant& value, const QString& valueType, const QString& caption, QString* refusal);

signals:
    void editRefused(const QString& text);

private:
    void reset();

    QPointer<DataController> m_controller;
    bool m_editable = true;
};
