#pragma once

#include <QPlainTextEdit>

class QMenu;

// The script cell of a tool type row: a multi-line editor, as high as its lines (up to
// four), whose text is handed on as soon as editing ends (the focus leaves it, or
// Ctrl+Return). Its popup menu carries the tool type commands below the editing ones.
class ScriptEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ScriptEdit(QWidget* parent = nullptr);

    // Shows a stored script; no edit is reported for it.
    void setScript(const QString& script);
    void setCommandMenu(QMenu* menu) { m_commands = menu; }
    // Hands on the text when it was changed, with the stored script's line ends; a script
    // that is only shown or focused is never handed on.
    void finishEditing();
    QSize sizeHint() const override;

signals:
    void edited(const QString& script);
    void focused();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_stored;
    QString m_shown;
    QMenu* m_commands = nullptr;
};
