#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <list>

// What the database holds for one catalog entry: whether the row exists, its NODE and the
// stored thumbnail bytes (a BMP file; empty when the entry has no picture).
struct StoredThumbnail {
    bool exists = false;
    int node = 0;
    QByteArray bytes;
    QString error; // why the row could not be read (then nothing else is known)
};

// The pictures of the catalog entries while a database is open, keyed by PART id.
//
// A picture is read (through the loader) and decoded the first time it is asked for, so
// opening a database does not wait for pictures nobody looks at. Loaded pictures are kept
// up to a bound of decoded bytes; the least recently used ones are dropped first and read
// again when asked for.
//
// Pinning: a picture given through setPicture() or copyPicture() may not be in the database
// yet, so it is never dropped until markStored() says it has been written, or the entry is
// removed, or the cache is cleared. Pinned pictures do not count against the bound.
//
// Pictures of entries without a stored picture, or whose stored bytes cannot be decoded,
// are the placeholder of their kind (EMPTYPART for a job, EMPTYGROUP for a group). A
// stored picture that cannot be read or decoded is told to the failure report, if one is
// set, each time it is read.
//
// Not thread-safe: used from the user-interface thread only. An exception thrown by the
// loader reaches the caller of picture() and leaves the cache unchanged.
class ThumbnailCache {
public:
    using Loader = std::function<StoredThumbnail(int part)>;
    // The entry and the reason: the loader's error, or empty when the bytes are no picture.
    using FailureReport = std::function<void(int part, const QString& error)>;

    static constexpr qint64 DefaultByteLimit = qint64(48) * 1024 * 1024;

    explicit ThumbnailCache(Loader loader = {}, qint64 byteLimit = DefaultByteLimit);

    // The loader used from now on; the pictures held so far are kept.
    void setLoader(Loader loader);
    void setFailureReport(FailureReport report) { m_failureReport = std::move(report); }

    // The entry's picture, loaded when not held. A null QImage when the entry is unknown
    // (or no loader is set).
    QImage picture(int part);

    // Replaces the entry's picture; pinned until markStored(part).
    void setPicture(int part, const QImage& picture);

    // Gives toPart a copy of fromPart's picture (loaded if needed), pinned like setPicture.
    // Nothing happens when fromPart is unknown.
    void copyPicture(int fromPart, int toPart);

    // The picture of part has been written to the database: it becomes an ordinary entry
    // that may be dropped and read again.
    void markStored(int part);

    // Forgets the entry's picture (pinned or not); the next picture() reads it again.
    void remove(int part);

    // Forgets all pictures (a database is being opened).
    void clear();

    // Whether the entry's picture is held in memory now (no loading).
    bool contains(int part) const;

    // Whether the entry's picture is one given to the cache and not yet stored (pinned).
    bool isPinned(int part) const;

    qint64 byteLimit() const { return m_byteLimit; }

private:
    struct Entry {
        QImage picture;
        qint64 cost = 0;
        bool pinned = false;
        std::list<int>::iterator lru; // valid when not pinned
    };

    void insertLoaded(int part, const QImage& picture, qint64 cost);
    void pin(int part, const QImage& picture);
    void drop(QHash<int, Entry>::iterator it);
    void touch(Entry& entry);
    void evict();

    Loader m_loader;
    FailureReport m_failureReport;
    qint64 m_byteLimit;
    qint64 m_loadedBytes = 0;
    QHash<int, Entry> m_entries;
    std::list<int> m_recent; // unpinned entries, most recently used first
};
