#include "catalog/ui/BarcodeMaskDelegate.h"

#include "catalog/ui/BarcodeTester.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Room left and right of the text inside a cell, as the style leaves it for plain items.
int cellMargin(const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

bool isWildcard(QChar c)
{
    return c == QLatin1Char('?') || c == QLatin1Char('_');
}

} // namespace

BarcodeMaskDelegate::BarcodeMaskDelegate(const QFont& fixed, QObject* parent)
    : QStyledItemDelegate(parent), m_fixed(fixed)
{
}

int BarcodeMaskDelegate::widthFor(const QString& text) const
{
    QFont bold = m_fixed;
    bold.setBold(true);
    // The last character may be drawn bold and so a little wider.
    return QFontMetrics(m_fixed).horizontalAdvance(text) + QFontMetrics(bold).maxWidth() + 2 * cellMargin(nullptr);
}

bool BarcodeMaskDelegate::isMaskRow(const QModelIndex& index) const
{
    const auto kind = BarcodeTester::RowKind(index.data(BarcodeTester::KindRole).toInt());
    return kind == BarcodeTester::RowKind::Code || kind == BarcodeTester::RowKind::Model
        || kind == BarcodeTester::RowKind::Entry;
}

QSize BarcodeMaskDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (isMaskRow(index)) {
        size.setWidth(widthFor(index.data().toString()));
        size.setHeight(qMax(size.height(), QFontMetrics(m_fixed).height() + 4));
    }
    return size;
}

void BarcodeMaskDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!isMaskRow(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell without its text (background, selection, focus), then the characters.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const bool code = BarcodeTester::RowKind(index.data(BarcodeTester::KindRole).toInt()) == BarcodeTester::RowKind::Code;
    QFont font = m_fixed;
    font.setBold(code);
    // Every row steps by the plain font's advances, so a bold code cannot shift a column.
    const QFontMetrics metrics(m_fixed);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QColor ink = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor faint = ink;
    faint.setAlphaF(0.55f);

    painter->save();
    painter->setFont(font);
    painter->setClipRect(option.rect);
    const int margin = cellMargin(widget);
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    // Runs of literal characters and runs of wildcards, each at the advance of the plain
    // text before it; the bold code character by character.
    int x = area.left();
    for (qsizetype start = 0; start < text.size();) {
        const bool wild = !code && isWildcard(text.at(start));
        qsizetype end = start + 1;
        while (!code && end < text.size() && isWildcard(text.at(end)) == wild)
            ++end;
        const QString run = text.mid(start, end - start);
        painter->setPen(wild ? faint : ink);
        painter->drawText(x, baseline, run);
        x += metrics.horizontalAdvance(run);
        start = end;
    }
    painter->restore();
}
