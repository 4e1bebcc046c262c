#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class Prompt;
class TToolsForm;
class ToolRowTexts;

// The cells of an operation's tool rows: "..." in the button column, the tool's name, the
// program's text, the socket and station with their "0 (...)" texts in grey; every cell of
// a rework row in red. Editors: the program by the tool's kind (a drop-down of the tool's
// GWK programs, a number 0..255 for ERGOSPIN and MODBUS tools, nothing to enter for other
// kinds), socket and station as numbers 0..32; a refused entry leaves the cell as it was.
class ToolRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ToolRowDelegate(ToolRowTexts& texts, Prompt& prompt, std::function<TToolsForm*()> tools, QObject* parent);

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The editor open in the view, if any.
    QWidget* openEditor() const { return m_open; }

private:
    QWidget* createProgramEditor(QWidget* parent, const QModelIndex& index) const;
    void refuse(QWidget* editor, const QString& text) const;

    ToolRowTexts& m_texts;
    Prompt& m_prompt;
    std::function<TToolsForm*()> m_tools;
    mutable QPointer<QWidget> m_open;
};
