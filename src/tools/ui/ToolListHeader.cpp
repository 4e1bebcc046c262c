/*
 * Measures the caption line's height once, on the first request, and pairs it with each section's
 * current width; a font or style change clears it.
 */
#include "tools/ui/ToolListHeader.h"

#include <QEvent>

QSize ToolListHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (m_lineHeight < 0)
        m_lineHeight = QHeaderView::sectionSizeFromContents(logicalIndex).height();
    return {sectionSize(logicalIndex), m_lineHeight};
}

void ToolListHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_lineHeight = -1; // measured again
    QHeaderView::changeEvent(event);
}
