#include "catalog/ui/CardPixmapCache.h"

CardPixmapCache::CardPixmapCache(Source source, qint64 byteLimit)
    : m_source(std::move(source)), m_cache(qsizetype(byteLimit / 1024))
{
}

quint64 CardPixmapCache::key(int part, const QSize& size)
{
    return (quint64(quint32(part)) << 32) | (quint64(size.width() & 0xFFFF) << 16) | quint64(size.height() & 0xFFFF);
}

bool CardPixmapCache::contains(int part, const QSize& size) const
{
    return m_cache.contains(key(part, size));
}

QPixmap CardPixmapCache::pixmap(int part, const QSize& size)
{
    const quint64 k = key(part, size);
    if (const QPixmap* held = m_cache.object(k))
        return *held;
    ++m_sourceReads;
    const QImage picture = m_source ? m_source(part) : QImage();
    QPixmap scaled;
    if (!picture.isNull() && !size.isEmpty())
        scaled = QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const qsizetype cost = qMax<qsizetype>(1, qsizetype(scaled.width()) * scaled.height() * qMax(1, scaled.depth() / 8) / 1024);
    auto* kept = new QPixmap(scaled);
    m_cache.insert(k, kept, cost);
    return scaled;
}

void CardPixmapCache::invalidate(int part)
{
    const QList<quint64> keys = m_cache.keys();
    for (quint64 k : keys)
        if (int(quint32(k >> 32)) == part)
            m_cache.remove(k);
}

void CardPixmapCache::clear()
{
    m_cache.clear();
}
