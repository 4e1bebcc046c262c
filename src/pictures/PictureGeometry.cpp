#include "pictures/PictureGeometry.h"

#include "pictures/Placeholders.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

const QColor mosaicBackground(0xEE, 0xEE, 0xEE);

} // namespace

QRect pictureTargetRect(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // Integer forms of "h / w > 0.75", "trunc(w / (h / 600))" and "trunc(h / (w / 800))":
    // exact, where floating point can land just below a whole number.
    const qint64 w = width;
    const qint64 h = height;
    int x0 = 0;
    int y0 = 0;
    if (4 * h > 3 * w) {
        const qint64 fitted = w * StandardPictureHeight / h;
        x0 = int((StandardPictureWidth - fitted) / 2);
    } else {
        const qint64 fitted = h * StandardPictureWidth / w;
        y0 = int((StandardPictureHeight - fitted) / 2);
    }
    return QRect(x0, y0, StandardPictureWidth - 2 * x0, StandardPictureHeight - 2 * y0);
}

QImage LoadPictureFile(const QString& path, QString* error)
{
    QImageReader reader(path);
    if (QFileInfo(path).suffix().toLower() == QLatin1String("jpg"))
        reader.setFormat("jpg");
    reader.setAutoTransform(false);
    // A header may claim any size: such a file is refused before its pixels are allocated.
    reader.setAllocationLimit(PictureAllocationLimitMB);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > PictureMaxPixels) {
        if (error)
            *error = path + QStringLiteral(": the picture is too large");
        return {};
    }
    const QRect target = pictureTargetRect(size.width(), size.height());
    // The picture is read at the size it is drawn at: the JPEG reader then decodes at 1/2,
    // 1/4 or 1/8 and smooths the rest; other readers scale the whole picture smoothly.
    if (target.width() > 0 && target.height() > 0 && target.width() < size.width()
        && target.height() < size.height())
        reader.setScaledSize(target.size());
    const QImage source = reader.read();
    if (source.isNull()) {
        if (error)
            *error = path + reader.errorString();
        return {};
    }
    const QRect placed = pictureTargetRect(size.isValid() ? size.width() : source.width(),
                                           size.isValid() ? size.height() : source.height());
    if (error)
        error->clear();
    // An opaque picture read at exactly the standard size fills the whole canvas: drawing it
    // would copy every pixel unchanged.
    if (source.format() == QImage::Format_RGB32 && source.size() == QSize(StandardPictureWidth, StandardPictureHeight)
        && placed == QRect(0, 0, StandardPictureWidth, StandardPictureHeight))
        return source.convertToFormat(QImage::Format_RGB16);
    QImage canvas(StandardPictureWidth, StandardPictureHeight, QImage::Format_RGB32);
    canvas.fill(QColor(128, 128, 128));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The size read may differ from the header's (no size known before reading).
    painter.drawImage(placed, source);
    painter.end();
    return canvas.convertToFormat(QImage::Format_RGB16);
}

int mosaicColumns(int memberCount)
{
    int c = 0;
    while (qint64(c) * c < memberCount)
        ++c;
    return c;
}

QRect mosaicCell(int seq, int columns)
{
    if (columns <= 0)
        return {};
    // Wide arithmetic: a damaged SEQ must not overflow; such a cell lies off the picture.
    const qint64 index = qint64(seq) - 1;
    const qint64 left = qint64(StandardPictureWidth) * (index % columns) / columns;
    const qint64 top = qint64(StandardPictureHeight) * (index / columns) / columns;
    constexpr qint64 far = 1 << 24;
    return QRect(int(qBound(-far, left, far)), int(qBound(-far, top, far)),
                 StandardPictureWidth / columns, StandardPictureHeight / columns);
}

QImage composeMosaic(const QList<MosaicTile>& tiles)
{
    if (tiles.isEmpty())
        return placeholder("EMPTYGROUP");
    const int columns = mosaicColumns(int(tiles.size()));
    QImage canvas(StandardPictureWidth, StandardPictureHeight, QImage::Format_RGB32);
    canvas.fill(mosaicBackground);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const MosaicTile& tile : tiles) {
        if (!tile.picture.isNull())
            painter.drawImage(mosaicCell(tile.seq, columns), tile.picture);
    }
    painter.end();
    return canvas.convertToFormat(QImage::Format_RGB16);
}
