#pragma once

#include <QByteArray>
#include <QImage>

// Pictures stored in the database as the bytes of a BMP file.
namespace Bmp16 {

// The bytes of a BMP file of 16 bits per pixel (BITMAPINFOHEADER, BI_BITFIELDS with the
// masks R 0xF800, G 0x07E0, B 0x001F, rows bottom-up, 2835 pixels per metre). Transparent
// parts are laid on white first. A null picture gives empty bytes.
QByteArray encode(const QImage& picture);

// The picture of the bytes of a BMP file, or a null QImage when they are not a readable
// BMP file (empty, truncated, damaged or of another kind). 16-bit files are decoded here:
// 5-6-5 gives Format_RGB16, 5-5-5 (BI_RGB or BI_BITFIELDS) Format_RGB555, other masks
// Format_RGB32. All other depths go through Qt's BMP reader.
QImage decode(const QByteArray& bytes);

} // namespace Bmp16
