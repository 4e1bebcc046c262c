/*
 * Caches the header's size hint under the key from shownKey(). forget() drops the cache when the
 * model's captions, reset or layout change, and when the section count, font, style or language
 * change. sizeHint() measures again only when nothing is cached or the key differs, so resizing a
 * section returns the stored size.
 */
#include "tools/ui/OverviewHeader.h"

#include <QEvent>

OverviewHeader::OverviewHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { forget(); });
}

void OverviewHeader::setModel(QAbstractItemModel* model)
{
    // Signals from the old model are disconnected first, so a model that is no longer shown cannot
    // clear the cache.
    if (QAbstractItemModel* before = this->model())
        disconnect(before, nullptr, this, nullptr);
    QHeaderView::setModel(model);
    forget();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forget(); });
}

QString OverviewHeader::shownKey() const
{
    // Section widths are not part of the key. Three sections with the middle one hidden add "shs",
    // and the sort indicator is added only while it is shown.
    QString key = font().key() + QLatin1Char('|') + styleSheet() + QLatin1Char('|');
    for (int section = 0; section < count(); ++section)
        key += isSectionHidden(section) ? QLatin1Char('h') : QLatin1Char('s');
    if (isSortIndicatorShown())
        key += QStringLiteral("|%1 %2").arg(sortIndicatorSection()).arg(int(sortIndicatorOrder()));
    return key;
}

QSize OverviewHeader::sizeHint() const
{
    const QString key = shownKey();
    // The fields are mutable, so the const sizeHint() can fill the cache.
    if (!m_measured || key != m_key) {
        m_hint = QHeaderView::sizeHint();
        m_key = key;
        m_measured = true;
    }
    return m_hint;
}

void OverviewHeader::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LanguageChange:
        forget();
        break;
    default:
        break;
    }
    QHeaderView::changeEvent(event);
}
