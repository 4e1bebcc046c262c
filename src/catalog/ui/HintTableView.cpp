#include "catalog/ui/HintTableView.h"

#include <QPainter>

void HintTableView::setEmptyText(const QString& text)
{
    m_emptyText = text;
    viewport()->update();
}

void HintTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    paintEmptyText(*this, m_emptyText);
}

void HintTableView::paintEmptyText(QAbstractItemView& view, const QString& text)
{
    if (text.isEmpty() || (view.model() && view.model()->rowCount(view.rootIndex()) > 0))
        return;
    QPainter painter(view.viewport());
    painter.setPen(view.palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(view.viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     text);
}
