#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The rows of the copy dialog: one per direct member of the group being copied, with the
// user's choice whether the new group lists it ("accept") and whether it gets a copy of a
// job under a new name ("copy") instead of the job itself.
class CopyGroupModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum ColumnIndex { SourceName, Copy, Accept, DestName, SourceId, SourceKind, ColumnCount };

    struct Row
    {
        QString sourceName;
        bool copy = false;
        bool accept = true;
        QString destName;
        int part = 0;
        int node = 0;
    };

    // Asked when "copy" is ticked: the proposal and the names it must not take; answers
    // the accepted name or an empty text (cancelled).
    using AskName = std::function<QString(const QString& proposal, const QStringList& taken)>;

    explicit CopyGroupModel(QObject* parent = nullptr);

    void setAskName(AskName ask) { m_askName = std::move(ask); }
    void setRows(const QList<Row>& rows);
    const QList<Row>& rows() const { return m_rows; }
    // Whether the "copy" cell of a row can be edited: accepted job rows only.
    bool copyEditable(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rowChanged(int row);
    QStringList otherDestinationNames(int row) const;

    QList<Row> m_rows;
    AskName m_askName;
};
