#pragma once

#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <functional>

// The card pictures as drawn: each entry's picture scaled to the picture cell, kept per
// (entry, cell size) so that painting and scrolling neither rescale nor read a picture
// again. Bounded by bytes; the least recently used pixmaps go first.
class CardPixmapCache
{
public:
    // `source` gives the entry's full picture (the thumbnail cache); it may throw.
    using Source = std::function<QImage(int part)>;

    static constexpr qint64 DefaultByteLimit = qint64(96) * 1024 * 1024;

    explicit CardPixmapCache(Source source, qint64 byteLimit = DefaultByteLimit);

    // The entry's picture scaled to `size`. A null picture draws as an empty pixmap; an
    // exception of the source reaches the caller and nothing is kept.
    QPixmap pixmap(int part, const QSize& size);
    bool contains(int part, const QSize& size) const;

    // The entry's picture changed (new picture, new mosaic): its pixmaps are dropped.
    void invalidate(int part);
    void clear();

    // How often the source was asked for a picture (for measurements).
    int sourceReads() const { return m_sourceReads; }

private:
    static quint64 key(int part, const QSize& size);

    Source m_source;
    QCache<quint64, QPixmap> m_cache; // cost in kilobytes
    int m_sourceReads = 0;
};
