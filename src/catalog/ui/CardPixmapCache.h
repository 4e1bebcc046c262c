#pragma once

#include <QCache>
#include <QHash>
#include <QList>
#include <QSet>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <optional>

class CardPictureFiles;
class CardPictureKeys;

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

    // Card pictures kept on disk between sessions, under the keys of the stored pictures.
    // Without these every card is made from the source's full picture. `fromSession` tells
    // the entries whose picture is not (yet) the stored one: they never go to disk.
    void setDiskCache(CardPictureKeys* keys, CardPictureFiles* files, std::function<bool(int part)> fromSession);
    // Before painting: the keys of `parts` not read since recheck() are read, in a few
    // statements for all of them. A failure leaves them to the source.
    void prepare(const QList<int>& parts);
    // The stored pictures may have changed (a level was entered or read again): the next
    // prepare() reads the keys again; pixmaps whose picture changed are dropped then.
    // Keys told by keysRead() since the last recheck() and not invalidated since count as
    // read again.
    void recheck();
    // The keys of `parts` were just read with the rows of a level.
    void keysRead(const QList<int>& parts);

    // The entry's picture scaled to a card picture of `size`.
    static QImage scaledForCard(const QImage& picture, const QSize& size);

    // The entry's picture changed (new picture, new mosaic): its pixmaps are dropped.
    void invalidate(int part);
    void clear();

    // How often the source was asked for a picture (for measurements).
    int sourceReads() const { return m_sourceReads; }
    // How many card pictures came from the disk cache.
    int fileReads() const { return m_fileReads; }

private:
    static quint64 key(int part, const QSize& size);

    Source m_source;
    QCache<quint64, QPixmap> m_cache; // cost in kilobytes
    int m_sourceReads = 0;
    int m_fileReads = 0;
    CardPictureKeys* m_keys = nullptr;
    CardPictureFiles* m_files = nullptr;
    std::function<bool(int)> m_fromSession;
    int m_generation = 0;
    QHash<int, int> m_checked; // entry -> generation its key was read in
    QSet<int> m_readWithLevel; // keys read with the level, for the next recheck()
};
