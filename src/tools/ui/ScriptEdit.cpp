/*
 * Edits one tool type's script in a plain text box that grows from one to four lines. setScript
 * records both the stored text and the text the editor shows for it. finishEditing reports an edit
 * only when the shown text differs from that recorded text, and it puts back the stored script's
 * line endings. finishEditing runs when the focus leaves the box, except when a popup takes it,
 * and on Ctrl+Return.
 */
#include "tools/ui/ScriptEdit.h"

#include "tools/ToolScript.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

ScriptEdit::ScriptEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("scriptEdit"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Each text change recalculates the height, so the box grows and shrinks with its line count.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { setFixedHeight(sizeHint().height()); });
    setFixedHeight(sizeHint().height());
}

void ScriptEdit::setScript(const QString& script)
{
    // Text is set only when it differs, which avoids a needless textChanged and cursor reset when
    // the same script is shown again.
    m_stored = script;
    if (toPlainText() != script)
        setPlainText(script);
    // The editor holds lines, not line ends: what it shows of the stored script is the
    // text an edit is measured against.
    m_shown = toPlainText();
}

void ScriptEdit::finishEditing()
{
    const QString text = toPlainText();
    if (text == m_shown)
        return;
    m_shown = text;
    // An edited script keeps the line ends it was stored with.
    m_stored = ToolScript::withLineEnds(text, ToolScript::lineEnd(m_stored));
    emit edited(m_stored);
}

QSize ScriptEdit::sizeHint() const
{
    // Example: 6 lines are counted as 4. With a line spacing of 16, frame 1 and margin 4, the
    // height is 64+2+8+2=76.
    const int lines = qBound(1, blockCount(), 4);
    const int height = lines * fontMetrics().lineSpacing() + 2 * frameWidth()
                       + int(document()->documentMargin() * 2) + 2;
    return {QPlainTextEdit::sizeHint().width(), height};
}

void ScriptEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    emit focused();
}

void ScriptEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A popup taking the focus, such as this widget's own context menu, does not count as leaving
    // the box.
    if (event->reason() != Qt::PopupFocusReason)
        finishEditing();
}

void ScriptEdit::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Return or Ctrl+Enter finishes the edit and is consumed, so no new line is inserted.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ControlModifier)) {
        finishEditing();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ScriptEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is built fresh on each request and deleted after exec returns. Only the command
    // actions are shared, and they are not deleted with it.
    QMenu* menu = createStandardContextMenu();
    if (m_commands) {
        menu->addSeparator();
        menu->addActions(m_commands->actions());
    }
    menu->exec(event->globalPos());
    delete menu;
}
