#include "firebird/TextCodec.h"

#include "firebird/FbError.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QList>

#include <algorithm>
#include <array>

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the page equals Latin-1. Used only when the
// Qt build has no converter for the page (Qt without ICU).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isCp1252Name(const QString& name)
{
    const QString n = name.trimmed().toLower();
    return n == u"windows-1252" || n == u"cp1252" || n == u"win1252";
}

QString decodeCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b <= 0x9F ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

int encodeCp1252Char(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<int>(ch);
    for (size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == ch)
            return static_cast<int>(0x80 + i);
    return -1;
}

// The encoder reports unmappable characters only for the whole text; encode code point by
// code point then, so that exactly the unmappable ones become '?'.
QByteArray encodeEach(const QString& text, const QString& codePage)
{
    QByteArray out;
    out.reserve(text.size());
    const auto units = text.toUcs4();
    for (const char32_t ch : units) {
        QStringEncoder enc(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
        const QString one = QString::fromUcs4(&ch, 1);
        const QByteArray b = enc(one);
        out.append(enc.hasError() || b.isEmpty() ? QByteArray("?") : b);
    }
    return out;
}

} // namespace

TextCodec::TextCodec(const QString& codePage)
    : m_codePage(codePage)
{
    const QByteArray name = codePage.toLatin1();
    const bool qtKnows = !codePage.trimmed().isEmpty()
                         && QStringDecoder(name.constData()).isValid()
                         && QStringEncoder(name.constData()).isValid();
    if (!qtKnows && !isCp1252Name(codePage))
        throw FbError(QStringLiteral("Unknown code page \"%1\".").arg(codePage));
    QByteArray ascii(0x80, Qt::Uninitialized);
    for (int b = 0; b < 0x80; ++b)
        ascii[b] = char(b);
    // Still false here: decode() asks the converter.
    m_asciiCompatible = decode(ascii) == QString::fromLatin1(ascii);
}

QString TextCodec::decode(const QByteArray& bytes) const
{
    if (m_asciiCompatible && std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder dec(m_codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!dec.isValid())
        return decodeCp1252(bytes);
    return dec(bytes);
}

QString TextCodec::decode(const char* data, qsizetype size) const
{
    if (m_asciiCompatible && std::all_of(data, data + size, [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(data, size);
    return decode(QByteArray(data, size));
}

const QByteArray& TextCodec::utf8Mark()
{
    static const QByteArray mark("\xEF\xBB\xBF", 3);
    return mark;
}

QString TextCodec::decodeMarked(const QByteArray& bytes) const
{
    if (!bytes.startsWith(utf8Mark()))
        return decode(bytes);
    // The decoder would drop a mark at the start of what it reads: the text's own U+FEFF.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(bytes).sliced(utf8Mark().size()));
}

QByteArray TextCodec::encode(const QString& text) const
{
    // Plain ASCII is itself in every page that keeps ASCII (most statements are).
    if (m_asciiCompatible
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    QStringEncoder enc(m_codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        QByteArray out;
        out.reserve(text.size());
        for (const char32_t ch : text.toUcs4()) {
            const int b = encodeCp1252Char(ch);
            out.append(b < 0 ? '?' : static_cast<char>(b));
        }
        return out;
    }
    QByteArray out = enc(text);
    if (enc.hasError())
        out = encodeEach(text, m_codePage);
    return out;
}
