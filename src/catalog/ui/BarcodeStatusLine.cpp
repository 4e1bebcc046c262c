#include "catalog/ui/BarcodeStatusLine.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>

BarcodeStatusLine::BarcodeStatusLine(QWidget* parent) : QWidget(parent)
{
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    setSizePolicy(m_label->sizePolicy());
}

QString BarcodeStatusLine::text() const
{
    return m_label->text();
}

void BarcodeStatusLine::setText(const QString& text)
{
    if (m_label->text() == text)
        return;
    m_label->setText(text);
    followHeight();
    m_textFollowed = true; // the label's request for a layout, posted by the change, is answered
}

// A hidden box is laid out when it is shown: its layout learns of the change now.
void BarcodeStatusLine::followHeight()
{
    const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (!isVisible() || needed != height())
        updateGeometry();
}

// A label that was never given a text has no height for a width.
bool BarcodeStatusLine::hasHeightForWidth() const
{
    return m_label->hasHeightForWidth();
}

int BarcodeStatusLine::heightForWidth(int width) const
{
    return m_label->heightForWidth(width);
}

// The label's own hints, read whenever a layout is done; only a change of the height at the
// present width asks for one.
QSize BarcodeStatusLine::sizeHint() const
{
    return m_label->sizeHint();
}

QSize BarcodeStatusLine::minimumSizeHint() const
{
    return m_label->minimumSizeHint();
}

bool BarcodeStatusLine::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest: // the label's hints changed
        if (!m_textFollowed)
            followHeight();
        m_textFollowed = false;
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void BarcodeStatusLine::resizeEvent(QResizeEvent* event)
{
    m_label->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}
