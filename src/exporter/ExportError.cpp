#include "exporter/ExportError.h"

#include <cstring>

ExportError ExportError::system(const QString& what, const QString& path, int code)
{
    return ExportError(QStringLiteral("%1 %2: %3 (%4)")
                           .arg(what, path, QString::fromLocal8Bit(std::strerror(code)))
                           .arg(code));
}
