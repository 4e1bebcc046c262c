/*
 * Keeps card pictures as files in one folder, each a fixed 72-byte header followed by raw 32-bit
 * pixel rows, named by a digest of the picture's key. read checks every header field against the
 * key, the exact file size and a checksum of the pixels, and removes any file that fails. write
 * converts the picture, writes it through QSaveFile and updates this object's tally of file names
 * and sizes. The tally is filled from the folder by scan on first need and kept by write and
 * forget. makeRoom rebuilds it and deletes the least recently modified files once the tally passes
 * the byte limit.
 */
#include "pictures/CardPictureFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Identifies a file of this cache; read refuses any file whose first four bytes differ.
constexpr char kMagic[4] = {'O', 'G', 'C', 'P'};
// A file of another version fails read's check and is removed there.
constexpr quint32 kVersion = 2; // 2: the checksum in four lanes
constexpr QLatin1StringView kSuffix(".card");

// The file: this header, then height * bytesPerLine bytes of pixels.
struct Header
{
    char magic[4];
    quint32 version;
    // part to length repeat the key, so a file found under a colliding name is still refused by
    // read.
    qint32 part;
    qint32 width;
    quint64 database;
    qint64 writer;
    quint64 blobId;
    qint64 length;
    qint32 height;
    // A QImage::Format value; read accepts only Format_RGB32 and Format_ARGB32_Premultiplied.
    qint32 format;
    qint32 bytesPerLine;
    // Zero, since write value-initialises the header and never sets it.
    qint32 reserved;
    // Covers the pixel bytes only, not the header.
    quint64 checksum;
};
// The 8-byte fields fall on multiples of 8, and the 4-byte fields pair up (magic with version,
// part with width, height with format, bytesPerLine with reserved), so the struct is written and
// read as raw bytes.
static_assert(sizeof(Header) == 72, "the header is laid out without gaps");

// FNV-1a over 64-bit words in four interleaved lanes (and the bytes left over), the lanes
// folded at the end: finds a damaged or mixed-up file, it is no protection against anyone.
quint64 checksum(const uchar* data, qsizetype size)
{
    constexpr quint64 prime = 1099511628211ull;
    // The FNV-1a 64-bit prime and offset basis; each lane starts from the basis XOR its number, so
    // equal words in different lanes give different states.
    quint64 lane[4] = {1469598103934665603ull, 1469598103934665603ull ^ 1, 1469598103934665603ull ^ 2,
                       1469598103934665603ull ^ 3};
    qsizetype i = 0;
    // Each 32-byte block feeds one word to each lane; e.g. 72 bytes give two blocks here, one word
    // in the loop below and no bytes left.
    for (; i + 32 <= size; i += 32) {
        quint64 words[4];
        // memcpy reads the words whatever the alignment of data.
        std::memcpy(words, data + i, 32);
        for (int k = 0; k < 4; ++k)
            lane[k] = (lane[k] ^ words[k]) * prime;
    }
    // The lanes are folded in a fixed order, so swapping the contents of two lanes changes the
    // result.
    quint64 h = lane[0];
    for (int k = 1; k < 4; ++k)
        h = (h ^ lane[k]) * prime;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * prime;
    }
    for (; i < size; ++i)
        h = (h ^ data[i]) * prime;
    return h;
}

bool isCacheFile(const QString& name)
{
    // A name of 40 hex digits plus ".card" is 45 characters; only the suffix and the length are
    // checked, so scan and makeRoom count any such file in the folder.
    return name.endsWith(kSuffix) && name.size() == 40 + kSuffix.size();
}

} // namespace

QString CardPictureKey::fileName() const
{
    // The fields' raw bytes in this machine's byte order, with the size last as two 32-bit values;
    // every field changes the digest, so a rewritten row, another blob or another card size gets
    // another file.
    QByteArray fields;
    fields.append(reinterpret_cast<const char*>(&database), sizeof database);
    fields.append(reinterpret_cast<const char*>(&part), sizeof part);
    fields.append(reinterpret_cast<const char*>(&writer), sizeof writer);
    fields.append(reinterpret_cast<const char*>(&blobId), sizeof blobId);
    fields.append(reinterpret_cast<const char*>(&length), sizeof length);
    const qint32 w = size.width(), h = size.height();
    fields.append(reinterpret_cast<const char*>(&w), sizeof w);
    fields.append(reinterpret_cast<const char*>(&h), sizeof h);
    return QString::fromLatin1(QCryptographicHash::hash(fields, QCryptographicHash::Sha1).toHex()) + kSuffix;
}

CardPictureFiles::CardPictureFiles(const QString& folder, qint64 byteLimit) : m_folder(folder), m_byteLimit(byteLimit)
{
}

QString CardPictureFiles::defaultFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // An empty folder makes read and write return at once, so nothing is kept.
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/operation-guide-editor/card-pictures");
}

QImage CardPictureFiles::read(const CardPictureKey& key)
{
    if (m_folder.isEmpty())
        return {};
    const QString name = key.fileName();
    QFile file(m_folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // The pixels are read straight into the picture (one copy less than reading the file
    // whole). The rows are written as wide as the picture's; a file with other rows is not
    // ours either.
    Header header;
    QImage picture;
    // A short read leaves sound false, and the file is removed below.
    bool sound = file.read(reinterpret_cast<char*>(&header), sizeof header) == qint64(sizeof header);
    if (sound) {
        // A 64-bit product, because height * bytesPerLine can exceed 32 bits; e.g. 200 x 150 gives
        // 800 bytes per line, 120000 bytes of pixels and a 120072-byte file.
        const qint64 pixels = qint64(header.height) * header.bytesPerLine;
        const QImage::Format format = QImage::Format(header.format);
        sound = std::memcmp(header.magic, kMagic, 4) == 0 && header.version == kVersion && header.part == key.part
                && header.database == key.database && header.writer == key.writer && header.blobId == key.blobId
                && header.length == key.length
                && header.width == key.size.width() && header.height == key.size.height() && header.width > 0
                && header.height > 0 && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
                && header.bytesPerLine == header.width * 4 && file.size() == qint64(sizeof header) + pixels;
        if (sound) {
            // The allocation is bounded by the key, since width and height already equal the key's
            // size.
            picture = QImage(header.width, header.height, format);
            // The file's stride must equal the QImage's own, or the single read would not lay the
            // rows in place.
            sound = !picture.isNull() && picture.bytesPerLine() == header.bytesPerLine
                    && file.read(reinterpret_cast<char*>(picture.bits()), pixels) == pixels
                    && checksum(picture.constBits(), pixels) == header.checksum;
        }
    }
    if (!sound) {
        // Damaged or not ours: gone, so that the picture is made and kept anew.
        file.close();
        QFile::remove(file.fileName());
        // Dropped from the tally too, so bytesHeld no longer counts it.
        forget(name);
        return {};
    }
    // Recently used: the last to go when room is made.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return picture;
}

bool CardPictureFiles::write(const CardPictureKey& key, const QImage& picture)
{
    // The key's size is part of the name and of read's check, so a picture of another size could
    // never be read back.
    if (m_folder.isEmpty() || picture.isNull() || picture.size() != key.size)
        return false;
    // These are the two formats read accepts, both 4 bytes per pixel, so bytesPerLine is width *
    // 4.
    const QImage image = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                   : picture.convertToFormat(QImage::Format_RGB32);
    Header header{};
    std::memcpy(header.magic, kMagic, 4);
    header.version = kVersion;
    header.part = key.part;
    header.width = image.width();
    header.database = key.database;
    header.writer = key.writer;
    header.blobId = key.blobId;
    header.length = key.length;
    header.height = image.height();
    header.format = int(image.format());
    header.bytesPerLine = int(image.bytesPerLine());
    const qint64 pixels = qint64(image.height()) * image.bytesPerLine();
    header.checksum = checksum(image.constBits(), pixels);

    if (!QDir().mkpath(m_folder))
        return false;
    const QString name = key.fileName();
    // QSaveFile writes beside the final name and renames on commit; a failed write makes commit
    // fail and leaves any old file in place.
    QSaveFile file(m_folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(reinterpret_cast<const char*>(image.constBits()), pixels);
    if (!file.commit())
        return false;
    // The tally must hold the folder before this file is added; if scan runs now it may already
    // count the new file, and forget then takes it out so it is not counted twice.
    scan();
    const qint64 size = qint64(sizeof header) + pixels;
    forget(name);
    m_files.insert(name, File{size});
    m_bytes += size;
    // Only a write that crosses the bound makes room; reads never do.
    if (m_bytes > m_byteLimit)
        makeRoom();
    return true;
}

qint64 CardPictureFiles::bytesHeld()
{
    // After the first scan the tally is kept by write and forget, so files other programs add
    // count only after makeRoom rescans.
    scan();
    return m_bytes;
}

void CardPictureFiles::scan()
{
    // Runs once per object unless makeRoom clears m_scanned; a folder that cannot be listed leaves
    // an empty tally.
    if (m_scanned)
        return;
    m_scanned = true;
    m_files.clear();
    m_bytes = 0;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        if (isCacheFile(entry.fileName())) {
            m_files.insert(entry.fileName(), File{entry.size()});
            m_bytes += entry.size();
        }
}

void CardPictureFiles::forget(const QString& name)
{
    const auto it = m_files.find(name);
    // Unknown names are ignored, so forgetting a file twice does not lower m_bytes twice.
    if (it == m_files.end())
        return;
    m_bytes -= it->size;
    m_files.erase(it);
}

// Down to nine tenths of the bound, so that the next writes do not each look at the folder.
void CardPictureFiles::makeRoom()
{
    // What other programs wrote or removed meanwhile counts too.
    m_scanned = false;
    scan();
    struct Aged
    {
        QString name;
        qint64 size;
        QDateTime used;
    };
    std::vector<Aged> files;
    // Listed again for modification times, which the tally does not keep.
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        if (isCacheFile(entry.fileName()))
            files.push_back({entry.fileName(), entry.size(), entry.lastModified()});
    // Oldest modification first, so the files read or written longest ago go first.
    std::sort(files.begin(), files.end(), [](const Aged& a, const Aged& b) { return a.used < b.used; });
    // Divided first: the default 268435456 bytes gives 26843545 * 9 = 241591905.
    const qint64 target = m_byteLimit / 10 * 9;
    for (const Aged& file : files) {
        if (m_bytes <= target)
            break;
        // A file that another program removed meanwhile counts as gone too; one that cannot be
        // removed stays in the tally, and the loop goes on to the next.
        if (QFile::remove(m_folder + QLatin1Char('/') + file.name) || !QFile::exists(m_folder + QLatin1Char('/') + file.name))
            forget(file.name);
    }
}
