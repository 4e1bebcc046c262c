#include "catalog/ui/CardPixmapCache.h"

#include "catalog/CardPictureKeys.h"
#include "pictures/CardPictureFiles.h"
#include "pictures/Placeholders.h"

#include <exception>

namespace {

// The placeholders stand for missing or unreadable pictures: they are not kept on disk.
bool isPlaceholder(const QImage& picture)
{
    return picture.cacheKey() == placeholder("EMPTYPART").cacheKey()
           || picture.cacheKey() == placeholder("EMPTYGROUP").cacheKey();
}

} // namespace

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

QImage CardPixmapCache::scaledForCard(const QImage& picture, const QSize& size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    // Averaging all 800 x 600 pixels for a card of a fifth of the width is what makes
    // painting a screen slow: a picture much larger than the cell is first sampled down
    // to twice the cell, then averaged.
    QImage source = picture;
    if (source.width() > 2 * size.width() && source.height() > 2 * size.height())
        source = source.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CardPixmapCache::setDiskCache(CardPictureKeys* keys, CardPictureFiles* files, std::function<bool(int)> fromSession)
{
    m_keys = keys;
    m_files = files;
    m_fromSession = std::move(fromSession);
    m_checked.clear();
    m_readWithLevel.clear();
}

void CardPixmapCache::prepare(const QList<int>& parts)
{
    if (!m_keys)
        return;
    QList<int> unchecked;
    for (int part : parts)
        if (m_checked.value(part, m_generation - 1) != m_generation)
            unchecked << part;
    if (unchecked.isEmpty())
        return;
    try {
        m_keys->refresh(unchecked);
    } catch (const std::exception&) {
        return; // the pictures are read whole, as without keys; the source reports errors
    }
    for (int part : unchecked)
        m_checked.insert(part, m_generation);
}

QPixmap CardPixmapCache::pixmap(int part, const QSize& size)
{
    const quint64 k = key(part, size);
    if (const QPixmap* held = m_cache.object(k))
        return *held;
    std::optional<CardPictureKey> stored;
    // Only a key read since the last recheck() or change of the entry is trusted.
    if (m_keys && m_files && m_checked.value(part, m_generation - 1) == m_generation
        && !(m_fromSession && m_fromSession(part)))
        stored = m_keys->key(part, size);
    QImage card;
    if (stored) {
        card = m_files->read(*stored);
        if (!card.isNull())
            ++m_fileReads;
    }
    if (card.isNull()) {
        ++m_sourceReads;
        const QImage picture = m_source ? m_source(part) : QImage();
        card = scaledForCard(picture, size);
        if (stored && !card.isNull() && !isPlaceholder(picture))
            m_files->write(*stored, card);
    }
    const QPixmap scaled = card.isNull() ? QPixmap() : QPixmap::fromImage(std::move(card));
    const qsizetype cost = qMax<qsizetype>(1, qsizetype(scaled.width()) * scaled.height() * qMax(1, scaled.depth() / 8) / 1024);
    auto* kept = new QPixmap(scaled);
    m_cache.insert(k, kept, cost);
    return scaled;
}

void CardPixmapCache::keysRead(const QList<int>& parts)
{
    if (m_keys)
        m_readWithLevel.unite(QSet<int>(parts.begin(), parts.end()));
}

void CardPixmapCache::recheck()
{
    ++m_generation;
    for (int part : std::as_const(m_readWithLevel))
        m_checked.insert(part, m_generation);
    m_readWithLevel.clear();
}

void CardPixmapCache::invalidate(int part)
{
    m_checked.remove(part);
    m_readWithLevel.remove(part);
    const QList<quint64> keys = m_cache.keys();
    for (quint64 k : keys)
        if (int(quint32(k >> 32)) == part)
            m_cache.remove(k);
}

void CardPixmapCache::clear()
{
    m_cache.clear();
    m_checked.clear();
    m_readWithLevel.clear();
}
