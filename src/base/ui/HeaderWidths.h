#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QString>

// A column's width: the width it is designed with, or more when its caption needs more room
// in the header's font (every caption readable, in every language).
inline int readableColumnWidth(const QHeaderView* header, const QString& caption, int designed)
{
    if (caption.isEmpty())
        return designed;
    return qMax(designed, QFontMetrics(header->font()).horizontalAdvance(caption) + 14);
}
