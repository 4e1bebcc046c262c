#include "MemoryProbe.h"

#include <QByteArray>
#include <QFile>
#include <malloc.h>

namespace MemoryProbe {

qint64 statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

qint64 startMeasure()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKb("VmRSS") * 1024;
}

qint64 peakBytes()
{
    return statusKb("VmHWM") * 1024;
}

} // namespace MemoryProbe
