/*
 * Parses a gettext .mo image in stages, and the first inconsistency at any stage gives an invalid
 * catalog. The stages are the byte order from the magic word, the major revision, the bounds of
 * the two string tables, every string span, the character set from the header entry, and last the
 * decoding of keys and translations into m_entries. No string is decoded until every span has been
 * checked, so the decoding never reads outside the data.
 */
#include "base/MoCatalog.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>

namespace {

constexpr quint32 kMagic = 0x950412DE;
constexpr qint64 kHeaderSize = 28;

// Has no bounds check of its own: callers keep pos + 4 within the data, the header words through
// the 28-byte minimum and the table entries through the table checks in fromData.
quint32 readWord(const QByteArray& data, qint64 pos, bool bigEndian)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + pos;
    if (bigEndian)
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

struct Span
{
    qint64 offset;
    qint64 length;
};

// Reads the length/offset pair of entry `index` of the table at `table`, already known to
// lie inside the data, and checks that the string and its terminating NUL do too.
bool readSpan(const QByteArray& data, qint64 table, qint64 index, bool bigEndian, Span* span)
{
    const qint64 length = readWord(data, table + index * 8, bigEndian);
    const qint64 offset = readWord(data, table + index * 8 + 4, bigEndian);
    // Makes offset + length a valid index for the terminator. With 100 bytes, offset 90 and length
    // 9 pass and the NUL sits at 99; length 10 fails because 10 >= 10.
    if (offset > data.size() || length >= data.size() - offset)
        return false;
    if (data.at(offset + length) != '\0')
        return false;
    *span = Span{offset, length};
    return true;
}

QString charsetOfHeader(const QString& header)
{
    const QStringList lines = header.split(u'\n');
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("Content-Type:"), Qt::CaseInsensitive))
            continue;
        // Takes the value after "charset=" on the first Content-Type line that has it, ending at a
        // blank or ';'. "Content-Type: text/plain; charset=ISO-8859-1" gives "ISO-8859-1".
        const qsizetype at = line.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        qsizetype begin = at + 8;
        qsizetype end = begin;
        while (end < line.size() && !line[end].isSpace() && line[end] != u';')
            ++end;
        return line.mid(begin, end - begin);
    }
    return QString();
}

} // namespace

MoCatalog MoCatalog::fromFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || path.contains(QChar(0)) || !info.isFile() || info.size() > kMaxFileSize)
        return MoCatalog();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return MoCatalog();
    // Reading one byte more than the limit lets fromData refuse a file that grew after the size
    // check.
    return fromData(file.read(kMaxFileSize + 1));
}

MoCatalog MoCatalog::fromData(const QByteArray& data)
{
    MoCatalog catalog;
    const qint64 size = data.size();
    if (size < kHeaderSize || size > kMaxFileSize)
        return catalog;

    bool bigEndian = false;
    if (readWord(data, 0, false) != kMagic) {
        if (readWord(data, 0, true) != kMagic)
            return catalog;
        bigEndian = true;
    }
    const quint32 revision = readWord(data, 4, bigEndian);
    // Only the major revision in the upper 16 bits is checked: majors 0 and 1 are read, with any
    // minor revision.
    if ((revision >> 16) > 1)
        return catalog;

    // With count <= size/8 and each table start <= size - count*8, both tables of count 8-byte
    // entries fit inside the data, so every word readSpan reads is in bounds.
    const qint64 count = readWord(data, 8, bigEndian);
    const qint64 originals = readWord(data, 12, bigEndian);
    const qint64 translations = readWord(data, 16, bigEndian);
    // 64-bit arithmetic: a count or offset near 2^32 cannot wrap around.
    if (count > size / 8 || originals > size - count * 8 || translations > size - count * 8)
        return catalog;
    // The two tables lie behind the header and do not overlap (a wrong count shows here).
    const qint64 tableBytes = count * 8;
    // The half-open ranges of the two tables overlap when each starts before the other ends. With
    // count 2 (16 bytes), tables at 28 and 36 overlap because 28 < 52 and 36 < 44, so the file is
    // refused.
    if (count > 0
        && (originals < kHeaderSize || translations < kHeaderSize
            || (originals < translations + tableBytes && translations < originals + tableBytes)))
        return catalog;

    // keys[i] and values[i] pair entry i of the originals table with entry i of the translations
    // table.
    QList<Span> keys(count);
    QList<Span> values(count);
    for (qint64 i = 0; i < count; ++i) {
        if (!readSpan(data, originals, i, bigEndian, &keys[i])
            || !readSpan(data, translations, i, bigEndian, &values[i]))
            return catalog;
    }

    // The character set comes from the header entry, which has the empty key.
    QByteArray headerBytes;
    // The first entry with an empty key is the header; without one, headerBytes stays empty and
    // the charset falls back to UTF-8.
    for (qint64 i = 0; i < count; ++i) {
        if (keys[i].length == 0) {
            headerBytes = data.mid(values[i].offset, values[i].length);
            break;
        }
    }
    const QString header = QString::fromUtf8(headerBytes);
    QString charset = charsetOfHeader(header);
    // A charset name Qt's decoders do not know also falls back to UTF-8 rather than refusing the
    // catalog.
    QStringDecoder probe(charset.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (charset.isEmpty() || !probe.isValid())
        charset = QStringLiteral("UTF-8");
    const QByteArray charsetName = charset.toLatin1();
    auto decode = [&data, &charsetName](const Span& span) {
        // A fresh stateless decoder for each string, so one string's bytes never affect how the
        // next is decoded.
        QStringDecoder decoder(charsetName.constData(), QStringDecoder::Flag::Stateless);
        const QByteArray bytes = QByteArray::fromRawData(data.constData() + span.offset, span.length);
        // Plural entries hold several NUL-separated forms: the first is the singular.
        const qsizetype nul = bytes.indexOf('\0');
        return QString(decoder.decode(nul < 0 ? bytes : bytes.left(nul)));
    };

    for (qint64 i = 0; i < count; ++i) {
        if (keys[i].length == 0)
            continue;
        const QByteArray keyBytes = QByteArray::fromRawData(data.constData() + keys[i].offset, keys[i].length);
        // Checked on the raw bytes, before any decoding.
        if (keyBytes.contains('\x04'))
            continue;   // msgctxt EOT msgid
        const QString key = decode(keys[i]);
        // A key that decodes to nothing is dropped; of duplicate keys, the first in table order is
        // kept.
        if (key.isEmpty() || catalog.m_entries.contains(key))
            continue;
        catalog.m_entries.insert(key, decode(values[i]));
    }

    catalog.m_valid = true;
    catalog.m_charset = charset;
    // Decoded whole, unlike the entries, which are cut at their first NUL.
    catalog.m_header = QStringDecoder(charsetName.constData()).decode(headerBytes);
    return catalog;
}

QString MoCatalog::lookup(const QString& text) const
{
    if (text.isEmpty())
        return QString();
    const auto it = m_entries.constFind(text);
    // An empty translation is answered with a null text, the same as a missing key.
    if (it == m_entries.constEnd() || it->isEmpty())
        return QString();
    return *it;
}
