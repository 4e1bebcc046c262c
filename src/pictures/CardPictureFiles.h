#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

// What identifies the stored picture of one catalog entry, read from the database without
// reading the picture itself: the database (a digest of its name and creation time), the
// entry, the transaction that wrote its row, the blob's id and length, and the size of the
// card picture made of it.
struct CardPictureKey
{
    quint64 database = 0;
    int part = 0;
    qint64 writer = 0;
    quint64 blobId = 0;
    qint64 length = 0;
    QSize size;

    bool operator==(const CardPictureKey& other) const
    {
        return database == other.database && part == other.part && writer == other.writer && blobId == other.blobId
               && length == other.length && size == other.size;
    }
    bool operator!=(const CardPictureKey& other) const { return !(*this == other); }
    // The cache file's name: 40 hex digits of a digest of every field.
    QString fileName() const;
};

// Card-sized pictures of catalog entries kept on disk between sessions, one file per key,
// in the planner's cache folder. Bounded in bytes: when a write takes the folder over the
// bound, the least recently used files go first.
//
// A file is written beside its final name and renamed into place, so a reader sees a whole
// file or none. A file that is short, does not hold the key it is found under or whose
// pixel checksum does not match is ignored and removed; the picture is then made again.
// A folder that cannot be made or written leaves the cache empty: nothing is kept and
// every picture is made from the database, the program works on.
//
// Several programs may share the folder; each keeps its own view of what is there and
// looks at the folder again when it has to make room.
class CardPictureFiles
{
public:
    static constexpr qint64 DefaultByteLimit = qint64(256) * 1024 * 1024;

    explicit CardPictureFiles(const QString& folder = defaultFolder(), qint64 byteLimit = DefaultByteLimit);

    // The planner's cache folder of card pictures (below the user's cache location).
    static QString defaultFolder();

    const QString& folder() const { return m_folder; }
    qint64 byteLimit() const { return m_byteLimit; }

    // The picture kept under `key`, or a null image (nothing kept, or the file is damaged).
    QImage read(const CardPictureKey& key);
    // Keeps `picture` under `key`; false when it could not be written (nothing is changed).
    bool write(const CardPictureKey& key, const QImage& picture);

    // Bytes in the folder's cache files as far as this object knows them.
    qint64 bytesHeld();

private:
    struct File
    {
        qint64 size = 0;
    };
    void scan();
    void makeRoom();
    void forget(const QString& name);

    QString m_folder;
    qint64 m_byteLimit;
    bool m_scanned = false;
    qint64 m_bytes = 0;
    QHash<QString, File> m_files;
};
