#include "catalog/ui/BarcodeField.h"

#include "base/ui/Outline.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

BarcodeField::BarcodeField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    takeFrameWidth();
}

// Room for the plain frame: the field keeps the size a framed one has.
void BarcodeField::takeFrameWidth()
{
    const int frame = qMax(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) - 1);
    setContentsMargins(frame, frame, frame, frame);
}

// A scanner types plain characters: the field keeps them from the window's shortcuts, as
// the line edit would after comparing them with every standard key sequence first (none of
// which is a plain character).
bool BarcodeField::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && !isReadOnly()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if ((modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier || modifiers == Qt::KeypadModifier)
            && key->key() >= Qt::Key_Space
            && key->key() < Qt::Key_Escape && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void BarcodeField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        takeFrameWidth();
    QLineEdit::changeEvent(event);
}

void BarcodeField::paintEvent(QPaintEvent* event)
{
    // The frame in the margin; the field's own panel fills everything inside it.
    if (!contentsRect().contains(event->rect())) {
        QPainter p(this);
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QMargins margins = contentsMargins();
        const int w = width(), h = height();
        // A margin wider than the frame's line shows the field's panel around the line.
        if (margins != QMargins(1, 1, 1, 1)) {
            const QBrush base = palette().brush(group, QPalette::Base);
            p.fillRect(0, 0, w, margins.top(), base);
            p.fillRect(0, h - margins.bottom(), w, margins.bottom(), base);
            p.fillRect(0, 0, margins.left(), h, base);
            p.fillRect(w - margins.right(), 0, margins.right(), h, base);
        }
        const QColor line = palette().color(group, hasFocus() ? QPalette::Highlight : QPalette::Mid);
        for (const QRect& side : outlineSides(rect()))
            p.fillRect(side, line);
    }
    QLineEdit::paintEvent(event);
}
