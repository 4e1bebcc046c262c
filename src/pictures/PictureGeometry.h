#pragma once

// Layer pictures: picture geometry, 16-bit BMP, placeholders, the thumbnail cache and image
// folder loading. Pure picture work, no database.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// The standard picture of a catalog entry: 800 x 600 pixels.
constexpr int StandardPictureWidth = 800;
constexpr int StandardPictureHeight = 600;

// Where a picture of w x h pixels is stretched inside the standard picture: a picture
// relatively taller than 4:3 fills the height and is centred horizontally, any other fills
// the width and is centred vertically. The rectangle runs from (x0, y0) to (800 - x0,
// 600 - y0). An empty rectangle when w or h is not positive.
QRect pictureTargetRect(int width, int height);

// The most memory (MB) one picture file may take while it is read; a file whose header
// claims more is refused.
constexpr int PictureAllocationLimitMB = 256;
// The most pixels a picture file may claim in its header (16384 x 16384).
constexpr qint64 PictureMaxPixels = qint64(16384) * 16384;

// A standard picture made from an image file: grey (128, 128, 128) background with the
// file's picture stretched into pictureTargetRect, 16 bits per pixel (Format_RGB16).
// A ".jpg" file is read as JPEG, any other file by its content. The file is decoded at
// the size it is drawn at where the reader can (JPEG at 1/2, 1/4, 1/8). Safe to call from
// several threads at once. On failure a null QImage,
// and *error (when given) is the path immediately followed by the reader's error text.
QImage LoadPictureFile(const QString& path, QString* error);

// Number of columns (and rows) of a group mosaic of n members: the smallest c with
// c * c >= n; 0 for n <= 0.
int mosaicColumns(int memberCount);

// The cell of the member at position seq (1-based) in a mosaic of c columns:
// (800 div c) x (600 div c) pixels at left 800 * ((seq - 1) mod c) div c and top
// 600 * ((seq - 1) div c) div c.
QRect mosaicCell(int seq, int columns);

struct MosaicTile {
    int seq = 0;
    QImage picture;
};

// A group's mosaic: every tile's picture stretched into its cell (mosaicCell with
// mosaicColumns(tiles.size())) on a light grey standard picture, 16 bits per pixel.
// A tile without picture leaves its cell empty. No tiles give the EMPTYGROUP placeholder.
QImage composeMosaic(const QList<MosaicTile>& tiles);
