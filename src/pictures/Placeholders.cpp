#include "pictures/Placeholders.h"

#include <QHash>
#include <QMutex>
#include <QString>

// The resources live in the static core library; referencing the initializer keeps the
// linker from dropping them.
static void initPlaceholderResources()
{
    Q_INIT_RESOURCE(resources);
}

QImage placeholder(const char* name)
{
    static QMutex mutex;
    static QHash<QString, QImage> loaded;
    static bool initialised = false;

    const QMutexLocker lock(&mutex);
    if (!initialised) {
        initPlaceholderResources();
        initialised = true;
    }
    const QString key = QString::fromLatin1(name);
    const auto found = loaded.constFind(key);
    if (found != loaded.constEnd())
        return found.value();
    QImage image(QStringLiteral(":/") + key);
    // The card pictures are opaque; keep them in a plain RGB format.
    if (!image.isNull() && !image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    loaded.insert(key, image);
    return image;
}

QImage placeholderForNode(int node)
{
    return placeholder(node != 0 ? "EMPTYPART" : "EMPTYGROUP");
}
