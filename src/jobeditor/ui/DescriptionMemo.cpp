/*
 * Wraps a plain text memo and a label that shows how many bytes are left. m_taken holds the last
 * accepted text. showText sets it without sending signals. changed accepts an edit that
 * TextEntry::descriptionProblem passes and emits textEdited; otherwise it puts back m_taken and
 * shows the problem. showRoom computes the room from m_taken.
 */
#include "jobeditor/ui/DescriptionMemo.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "station/TextEntry.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

DescriptionMemo::DescriptionMemo(Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_prompt(prompt), m_memo(new QPlainTextEdit(this)), m_room(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_memo->setObjectName(QStringLiteral("ActionDesc"));
    m_memo->setMaximumHeight(70);
    m_room->setObjectName(QStringLiteral("descriptionRoom"));
    m_room->setToolTip(_("The description is stored as UTF-8: a letter beyond ASCII (such as an umlaut) takes two "
                         "or more bytes."));
    layout->addWidget(m_memo);
    layout->addWidget(m_room);
    connect(m_memo, &QPlainTextEdit::textChanged, this, &DescriptionMemo::changed);
    showRoom();
}

void DescriptionMemo::showText(const QString& text)
{
    {
        // Blocked so that setting the text here runs neither changed nor textEdited.
        const QSignalBlocker quiet(m_memo);
        m_memo->setPlainText(text);
    }
    m_taken = text;
    showRoom();
}

void DescriptionMemo::changed()
{
    const QString text = m_memo->toPlainText();
    const QString problem = TextEntry::descriptionProblem(text);
    if (problem.isEmpty()) {
        m_taken = text;
        showRoom();
        emit textEdited(text);
        return;
    }
    // Back to the text before the change, the cursor where the change began.
    const int position = qBound(0, m_memo->textCursor().position() - int(text.size() - m_taken.size()), int(m_taken.size()));
    {
        const QSignalBlocker quiet(m_memo);
        m_memo->setPlainText(m_taken);
        QTextCursor cursor = m_memo->textCursor();
        cursor.setPosition(position);
        m_memo->setTextCursor(cursor);
    }
    m_prompt.showError(problem);
}

void DescriptionMemo::showRoom()
{
    const int room = TextEntry::descriptionRoom(m_taken);
    // The total shown is descriptionLength less 3 bytes.
    m_room->setText(_("Room left: %1 of %2 bytes").arg(room).arg(TextEntry::descriptionLength - 3));
}
