#include "firebird/EngineRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace EngineRoot {

QString folderFor(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("firebird"));
}

bool select(const QString& programDir)
{
    const QString folder = QDir::cleanPath(QFileInfo(folderFor(programDir)).absoluteFilePath());
    if (!QFileInfo(QDir(folder).filePath(QStringLiteral("firebird.conf"))).isFile())
        return false;
    return qputenv("FIREBIRD", QFile::encodeName(folder));
}

} // namespace EngineRoot
