#pragma once

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QPoint>
#include <QString>

// Drags between the catalog views use Qt's drag and drop. Every drag shows the same
// floating copy of the dragged picture (100 × 75) and starts once the pointer has moved
// more than 5 pixels (sum of the x and y distances) from the press.
namespace CatalogDrag {

// What is dragged, as MIME types carrying the entry id or the picture name as text.
inline const char* const cardMime = "application/x-oge-catalog-card";         // a card of the Jobs tab: PART id
inline const char* const pictureMime = "application/x-oge-picture";           // a picture of the image directory: its name
inline const char* const recycledMime = "application/x-oge-recycled-entry";   // a recycle-bin card: PART id
inline const char* const catalogRowMime = "application/x-oge-catalog-row";    // a row of the Families tab's job catalog: PART id

inline bool beyondStartDistance(const QPoint& press, const QPoint& now)
{
    return (now - press).manhattanLength() > 5;
}

inline QPixmap floatingCopy(const QImage& picture)
{
    if (picture.isNull())
        return QPixmap();
    return QPixmap::fromImage(picture.scaled(100, 75, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Starts a drag of `kind` carrying `value`; answers the drop action.
inline Qt::DropAction start(QObject* source, const char* kind, const QString& value, const QImage& picture)
{
    auto* drag = new QDrag(source);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kind), value.toUtf8());
    drag->setMimeData(data);
    const QPixmap pixmap = floatingCopy(picture);
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    }
    return drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
}

inline bool carries(const QMimeData* data, const char* kind)
{
    return data && data->hasFormat(QString::fromLatin1(kind));
}

inline QString valueOf(const QMimeData* data, const char* kind)
{
    return data ? QString::fromUtf8(data->data(QString::fromLatin1(kind))) : QString();
}

} // namespace CatalogDrag
