#pragma once

#include <QHash>
#include <QStyledItemDelegate>

class Prompt;
class QMenu;
class TextCodec;

// The in-place editor of the family, model and barcode grids. A text longer than its
// column (or holding characters the station's code page lacks) is refused with a message
// and the cell keeps its value, so no database error appears when the row is posted.
// The grid's popup menu is attached to the editor too, and the shortcuts of its items
// work while a cell is edited (the editor would otherwise take Ctrl+C, Ctrl+Insert and
// Ctrl+Delete for itself).
class CellEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    CellEditDelegate(Prompt& prompt, QObject* parent = nullptr);

    void setLimit(int column, int maxLength) { m_limits.insert(column, maxLength); }
    void setCodec(const TextCodec* codec) { m_codec = codec; }
    void setEditorMenu(QMenu* menu) { m_menu = menu; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QAction* shortcutAction(QEvent* event) const;

    Prompt& m_prompt;
    QHash<int, int> m_limits;
    const TextCodec* m_codec = nullptr;
    QMenu* m_menu = nullptr;
};
