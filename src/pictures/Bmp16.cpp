/*
 * Converts pictures to and from BMP bytes, with its own path for 16 bits per pixel. encode
 * flattens any transparency onto white, converts to RGB565 and writes a bottom-up file with an
 * info header and three bit masks. decode checks the headers and the size bounds and hands 16-bit
 * files to decode16, which turns each pixel into colour by its masks. It gives other depths to
 * Qt's BMP reader only once their pixel data is known to be all there.
 */
#include "pictures/Bmp16.h"

#include <QPainter>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr int fileHeaderSize = 14;
constexpr int coreHeaderSize = 12;
constexpr int infoHeaderSize = 40;
constexpr int maskBytes = 12;
constexpr quint32 biRgb = 0;
constexpr quint32 biRle8 = 1;
constexpr quint32 biRle4 = 2;
constexpr quint32 biBitfields = 3;
constexpr qint32 pixelsPerMetre = 2835; // 72 dpi
// Bounds that keep a damaged header from asking for an absurd amount of memory.
constexpr qint64 maxSide = 32768;
constexpr qint64 maxPixels = qint64(64) * 1024 * 1024;

void put16(char* at, quint16 value) { qToLittleEndian(value, at); }
void put32(char* at, quint32 value) { qToLittleEndian(value, at); }

quint16 get16(const uchar* at) { return qFromLittleEndian<quint16>(at); }
quint32 get32(const uchar* at) { return qFromLittleEndian<quint32>(at); }

// One colour channel of a 16-bit pixel described by its mask.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0;

    // The mask is cut to 16 bits; for example 0x07E0 gives shift 5 and max 63.
    explicit Channel(quint32 m)
        : mask(m & 0xFFFF)
    {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    int value(quint16 pixel) const
    {
        if (max == 0)
            return 0;
        const quint32 v = (pixel & mask) >> shift;
        // Scales with rounding to 0..255: with max 31, a value of 31 gives 255 and 16 gives (4080
        // + 15) / 31 = 132.
        return int((v * 255 + max / 2) / max);
    }
};

// 16-bit files, which Qt's reader expands to 8 bits per channel without filling the low
// bits (white would come back as 248, 252, 248). Returns a null image when the file is
// not a well-formed 16-bit BMP.
QImage decode16(const uchar* data, qint64 size, quint32 headerSize, quint32 compression)
{
    const qint32 width = qint32(get32(data + 18));
    const qint32 rawHeight = qint32(get32(data + 22));
    // The least qint32 is refused because its negation does not fit a qint32.
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<qint32>::min())
        return {};
    const bool topDown = rawHeight < 0;
    const qint64 height = topDown ? -qint64(rawHeight) : qint64(rawHeight);
    if (width > maxSide || height > maxSide || qint64(width) * height > maxPixels)
        return {};

    // Without BITFIELDS a 16-bit file is read as 5-5-5.
    quint32 redMask = 0x7C00, greenMask = 0x03E0, blueMask = 0x001F;
    qint64 headerEnd = fileHeaderSize + qint64(headerSize);
    if (compression == biBitfields) {
        // The masks are part of a V2 or later header, or follow a plain info header.
        const qint64 masksAt = fileHeaderSize + infoHeaderSize;
        if (headerSize == infoHeaderSize)
            headerEnd += maskBytes;
        if (masksAt + maskBytes > size)
            return {};
        redMask = get32(data + masksAt);
        greenMask = get32(data + masksAt + 4);
        blueMask = get32(data + masksAt + 8);
    }
    qint64 offset = get32(data + 10);
    // An offset of 0 is taken as the end of the header and masks.
    if (offset == 0)
        offset = headerEnd;
    if (offset < fileHeaderSize + infoHeaderSize)
        return {};
    // Rows are padded to 4 bytes: width 3 takes 6 bytes plus 2, a stride of 8.
    const qint64 stride = ((qint64(width) * 16 + 31) / 32) * 4;
    // The last row may come without its padding.
    if (offset > size || size - offset < stride * (height - 1) + qint64(width) * 2)
        return {};

    const Channel red(redMask), green(greenMask), blue(blueMask);
    QImage::Format format = QImage::Format_RGB32;
    quint16 keep = 0xFFFF;
    // 5-6-5 and 5-5-5 masks are copied as they stand into a matching format; any other mask set
    // goes through Channel into 32-bit colour.
    if (red.mask == 0xF800 && green.mask == 0x07E0 && blue.mask == 0x001F) {
        format = QImage::Format_RGB16;
    } else if (red.mask == 0x7C00 && green.mask == 0x03E0 && blue.mask == 0x001F) {
        format = QImage::Format_RGB555;
        // The top bit is no part of a 5-5-5 pixel and is cleared.
        keep = 0x7FFF;
    }
    QImage image(width, int(height), format);
    if (image.isNull())
        return {};
    // The header's resolution, at least 1 dot per metre.
    image.setDotsPerMeterX(qMax<qint32>(1, qint32(get32(data + 38))));
    image.setDotsPerMeterY(qMax<qint32>(1, qint32(get32(data + 42))));

    for (qint64 row = 0; row < height; ++row) {
        const uchar* src = data + offset + row * stride;
        // Bottom-up files store the last image row first.
        const int y = int(topDown ? row : height - 1 - row);
        if (format == QImage::Format_RGB32) {
            auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (qint32 x = 0; x < width; ++x) {
                const quint16 pixel = get16(src + 2 * x);
                dst[x] = qRgb(red.value(pixel), green.value(pixel), blue.value(pixel));
            }
        } else {
            auto* dst = reinterpret_cast<quint16*>(image.scanLine(y));
            for (qint32 x = 0; x < width; ++x)
                dst[x] = get16(src + 2 * x) & keep;
        }
    }
    return image;
}

} // namespace

namespace Bmp16 {

QByteArray encode(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QImage source = picture;
    // Transparent parts become white, since the file has no alpha.
    if (source.hasAlphaChannel()) {
        QImage flat(source.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, source);
        painter.end();
        source = flat;
    }
    const QImage image = source.convertToFormat(QImage::Format_RGB16);
    const int width = image.width();
    const int height = image.height();
    const qint64 stride = ((qint64(width) * 16 + 31) / 32) * 4;
    // 14 + 40 + 12 = 66 bytes come before the pixels.
    const qint64 offset = fileHeaderSize + infoHeaderSize + maskBytes;
    const qint64 imageSize = stride * height;

    // Zero-filled, so the row padding and every field not written below stay 0.
    QByteArray bytes(offset + imageSize, '\0');
    char* out = bytes.data();
    out[0] = 'B';
    out[1] = 'M';
    put32(out + 2, quint32(offset + imageSize));
    put32(out + 10, quint32(offset));
    put32(out + 14, infoHeaderSize);
    put32(out + 18, quint32(width));
    put32(out + 22, quint32(height));
    put16(out + 26, 1);  // planes
    put16(out + 28, 16); // bits per pixel
    // BITFIELDS, with the 5-6-5 masks at byte 54 matching the RGB16 pixels that are copied as they
    // are.
    put32(out + 30, biBitfields);
    put32(out + 34, quint32(imageSize));
    put32(out + 38, pixelsPerMetre);
    put32(out + 42, pixelsPerMetre);
    // Colours used and important stay 0.
    put32(out + 54, 0xF800);
    put32(out + 58, 0x07E0);
    put32(out + 62, 0x001F);

    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const quint16*>(image.constScanLine(y));
        // A positive height means bottom-up, so image row 0 goes to the file's last row.
        char* dst = out + offset + qint64(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            put16(dst + 2 * x, src[x]);
    }
    return bytes;
}

QImage decode(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    // Enough bytes for the file header and the header size field.
    if (size < fileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return {};
    const quint32 headerSize = get32(data + 14);
    if (fileHeaderSize + qint64(headerSize) > size)
        return {};
    qint64 width = 0;
    qint64 height = 0;
    int bitsPerPixel = 0;
    quint32 compression = biRgb;
    qint64 imageSize = 0;
    // The 12-byte core header holds 16-bit sizes and no compression field.
    if (headerSize == coreHeaderSize) {
        width = get16(data + 18);
        height = get16(data + 20);
        bitsPerPixel = get16(data + 24);
    } else if (headerSize >= infoHeaderSize) {
        width = qint32(get32(data + 18));
        height = qint32(get32(data + 22));
        bitsPerPixel = get16(data + 28);
        compression = get32(data + 30);
        imageSize = get32(data + 34);
    } else {
        return {};
    }
    if (height < 0)
        height = -height;
    if (width <= 0 || height == 0 || width > maxSide || height > maxSide
        || width * height > maxPixels)
        return {};
    if (bitsPerPixel == 16) {
        // 16 bits need the info header's compression field, and that field must be RGB or
        // BITFIELDS.
        if (headerSize < infoHeaderSize || (compression != biRgb && compression != biBitfields))
            return {};
        return decode16(data, size, headerSize, compression);
    }

    // Qt's reader gives back a partly filled picture for a file cut short: make sure the
    // pixel data is all there first.
    const qint64 offset = get32(data + 10);
    // The pixels must start past the headers and within the bytes.
    if (offset < fileHeaderSize + qint64(headerSize) || offset > size)
        return {};
    if (compression == biRgb || compression == biBitfields) {
        // Qt's reader also needs the padding of the last row.
        const qint64 stride = ((width * bitsPerPixel + 31) / 32) * 4;
        if (size - offset < stride * height)
            return {};
    } else if (compression == biRle8 || compression == biRle4) {
        // RLE data has no fixed row size, so the header's image size is what is checked.
        if (size - offset < imageSize)
            return {};
    }
    return QImage::fromData(bytes, "BMP");
}

} // namespace Bmp16
