#pragma once

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>

class Prompt;
class QMenu;
class TextCodec;

// The in-place editor of the family, model and barcode grids. A text longer than its
// column (or holding characters the station's code page lacks, or failing the column's
// check) is refused with a message and the cell keeps its value, so no database error
// appears when the row is posted.
// The grid's popup menu is attached to the editor too, and the shortcuts of its items
// work while a cell is edited (the editor would otherwise take Ctrl+C, Ctrl+Insert and
// Ctrl+Delete for itself).
class CellEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    CellEditDelegate(Prompt& prompt, QObject* parent = nullptr);

    // What a text must meet beyond its length: the check answers why `text` cannot be
    // stored in the cell at `index`, or an empty text.
    using Check = std::function<QString(const QModelIndex& index, const QString& text)>;

    void setLimit(int column, int maxLength) { m_limits.insert(column, maxLength); }
    void setCheck(int column, Check check) { m_checks.insert(column, std::move(check)); }
    // The name a refusal gives the column; without one it is the column's header caption.
    void setColumnName(int column, const QString& name) { m_names.insert(column, name); }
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
    QHash<int, Check> m_checks;
    QHash<int, QString> m_names;
    const TextCodec* m_codec = nullptr;
    QMenu* m_menu = nullptr;
};
