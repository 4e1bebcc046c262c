#pragma once

#include <QStyledItemDelegate>
#include <functional>

class QMenu;

// The cell editors of a tool list: the channel cell offers a fixed drop-down of the
// tool's own number followed by the free channels; parameter cells take what their value
// type allows (True/False from a list; numbers and text up to its length, numbers read by
// the tool list's model).
// The tool list's popup menu is on the editors too.
class ToolCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using ChannelChoices = std::function<QList<int>(int current)>;

    ToolCellDelegate(int channelColumn, ChannelChoices choices, QObject* parent = nullptr);
    void setEditorMenu(QMenu* menu) { m_menu = menu; }
    void setChannelColumn(int column) { m_channelColumn = column; }

    // Cells are drawn as plain text on the row's colours: a tool type can have many
    // parameter columns, and the style's full item drawing costs far more per cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The parts of a cell's drawing, for a list that draws many cells at once: the cell's
    // background (the highlight of a selected row, the mark of a stored value that does not
    // fit its column, else none) and its text, clipped at `room` (textRoom of the cell).
    static void fillCell(QPainter& painter, const QRect& cell, bool selected, bool notFitting,
                         const QPalette& palette, QPalette::ColorGroup group);
    static QRect textRoom(const QRect& cell) { return cell.adjusted(4, 0, -4, 0); }
    static QPoint textOrigin(const QRect& room, const QFontMetrics& metrics)
    {
        return {room.left(), room.top() + (room.height() + metrics.ascent() - metrics.descent()) / 2};
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    void attachMenu(QWidget* editor) const;

    int m_channelColumn;
    ChannelChoices m_choices;
    QMenu* m_menu = nullptr;
};
