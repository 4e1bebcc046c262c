#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

// One property list of the job editor (job, task or action properties): rows of a title,
// a value, a value type (1 text, 3 integer, 5 logic, 6 real, 11 time) and whether the
// value may be edited. Two columns, "Property" and "Value"; only editable values can be
// edited, and an entry goes through the list's entry rule, which may refuse it with a
// message (entryRefused) and leaves the value as it was.
class PropertyList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { PropertyColumn, ValueColumn, ColumnCount };
    enum Role { TypeRole = Qt::UserRole + 1, EditableRole };

    struct Row
    {
        QString title;
        QString value;
        int type = 1;
        bool editable = true;
    };

    // What the entry rule makes of an entered text: the value the row then shows, or a
    // refusal whose message is shown to the person.
    struct Entry
    {
        QString value;   // what the row then shows
        QString refusal; // non-empty: refused with this message
    };
    using EntryRule = std::function<Entry(int row, const QString& text)>;

    explicit PropertyList(QObject* parent = nullptr);

    // Read-only rows draw their title on this colour (none: the view's own).
    void setReadOnlyTitleColour(const QColor& colour) { m_readOnlyColour = colour; }
    void setEntryRule(EntryRule rule) { m_rule = std::move(rule); }

    void setRows(const QList<Row>& rows);
    const QList<Row>& rows() const { return m_rows; }
    int rowOf(const QString& title) const; // -1 when none
    // The value shown for a value: empty for the text "(null)".
    static QString shown(const QString& value);
    void setValue(int row, const QString& value);
    void setEditable(int row, bool editable);
    QString value(int row) const { return m_rows.at(row).value; }
    // Every value empty.
    void clearValues();

    // Runs the entry rule as an edit of the cell does; answers whether it was taken.
    bool enter(int row, const QString& text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void entryRefused(const QString& message);

private:
    QList<Row> m_rows;
    EntryRule m_rule;
    QColor m_readOnlyColour;
};
