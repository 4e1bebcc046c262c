/*
 * Keeps decoded catalog pictures in a hash keyed by part. Unpinned keys also sit in an LRU list,
 * and their byte costs are summed in m_loadedBytes, which evict() holds under m_byteLimit.
 * picture() serves a held entry and moves it to the front of the list; otherwise it calls the
 * loader, decodes the bytes, falls back to the kind's placeholder and inserts the result.
 * setPicture() and copyPicture() pin entries outside the list and the sum until markStored() moves
 * them in. Each unpinned entry's lru iterator must point at its own key in m_recent, since drop()
 * and touch() rely on it.
 */
#include "pictures/ThumbnailCache.h"

#include "pictures/Bmp16.h"
#include "pictures/Placeholders.h"

ThumbnailCache::ThumbnailCache(Loader loader, qint64 byteLimit)
    : m_loader(std::move(loader))
    , m_byteLimit(byteLimit)
{
}

void ThumbnailCache::setLoader(Loader loader)
{
    m_loader = std::move(loader);
}

QImage ThumbnailCache::picture(int part)
{
    const auto it = m_entries.find(part);
    if (it != m_entries.end()) {
        touch(it.value());
        return it.value().picture;
    }
    if (!m_loader)
        return {};
    // An error is reported, and then the exists check still runs. When exists stays false the call
    // returns null and stores nothing, so each later call reads and reports again.
    const StoredThumbnail stored = m_loader(part);
    if (!stored.error.isEmpty() && m_failureReport)
        m_failureReport(part, stored.error);
    if (!stored.exists)
        return {};
    QImage image;
    if (!stored.bytes.isEmpty()) {
        image = Bmp16::decode(stored.bytes);
        if (image.isNull() && m_failureReport)
            m_failureReport(part, QString());
    }
    // A placeholder is shared by every entry that shows it and costs nothing here.
    qint64 cost = 0;
    // Example: a decoded 200 x 150 picture at 4 bytes a pixel costs 120000 bytes. A placeholder
    // costs 0, so held placeholders never cause eviction.
    if (image.isNull())
        image = placeholderForNode(stored.node);
    else
        cost = image.sizeInBytes();
    insertLoaded(part, image, cost);
    return image;
}

void ThumbnailCache::setPicture(int part, const QImage& picture)
{
    pin(part, picture);
}

void ThumbnailCache::copyPicture(int fromPart, int toPart)
{
    // Goes through picture(), so a fromPart that is not held is loaded first and may evict others.
    // A null result leaves toPart untouched.
    const QImage source = picture(fromPart);
    if (source.isNull())
        return;
    // A deep copy: the two entries are changed independently from now on.
    pin(toPart, source.copy());
}

void ThumbnailCache::markStored(int part)
{
    const auto it = m_entries.find(part);
    if (it == m_entries.end() || !it.value().pinned)
        return;
    Entry& entry = it.value();
    // A pinned entry has no list position and costs 0, so both are set here before it joins the
    // front of m_recent. As the front entry it survives this evict().
    entry.pinned = false;
    entry.cost = entry.picture.sizeInBytes();
    m_loadedBytes += entry.cost;
    m_recent.push_front(part);
    entry.lru = m_recent.begin();
    evict();
}

void ThumbnailCache::remove(int part)
{
    const auto it = m_entries.find(part);
    if (it != m_entries.end())
        drop(it);
}

void ThumbnailCache::clear()
{
    // Pinned pictures are forgotten too, so pictures not yet written are lost.
    m_entries.clear();
    m_recent.clear();
    m_loadedBytes = 0;
}

bool ThumbnailCache::contains(int part) const
{
    return m_entries.contains(part);
}

bool ThumbnailCache::isPinned(int part) const
{
    const auto it = m_entries.constFind(part);
    return it != m_entries.constEnd() && it.value().pinned;
}

void ThumbnailCache::insertLoaded(int part, const QImage& picture, qint64 cost)
{
    // The key goes into the list first so entry.lru can point at it before the entry is copied
    // into the hash. picture() only calls this after its find failed, so the part is not already
    // held.
    m_recent.push_front(part);
    Entry entry;
    entry.picture = picture;
    entry.cost = cost;
    entry.lru = m_recent.begin();
    m_entries.insert(part, entry);
    m_loadedBytes += cost;
    evict();
}

void ThumbnailCache::pin(int part, const QImage& picture)
{
    // Takes any unpinned entry for this part out of m_recent and the byte sum first; otherwise its
    // old list node and cost would stay behind.
    remove(part);
    Entry entry;
    entry.picture = picture;
    entry.pinned = true;
    m_entries.insert(part, entry);
}

void ThumbnailCache::drop(QHash<int, Entry>::iterator it)
{
    Entry& entry = it.value();
    // Only unpinned entries own a list node and a counted cost.
    if (!entry.pinned) {
        m_recent.erase(entry.lru);
        m_loadedBytes -= entry.cost;
    }
    m_entries.erase(it);
}

void ThumbnailCache::touch(Entry& entry)
{
    // splice moves the node to the front without invalidating entry.lru.
    if (!entry.pinned)
        m_recent.splice(m_recent.begin(), m_recent, entry.lru);
}

// Drops from the back of m_recent, the least recently used entry. Pinned entries are never reached
// because they are not in the list. Example: at the 48 MiB limit with one byte more held, the
// oldest entry goes.
void ThumbnailCache::evict()
{
    // The most recently used picture stays even when it alone is over the bound.
    while (m_loadedBytes > m_byteLimit && m_recent.size() > 1)
        drop(m_entries.find(m_recent.back()));
}
