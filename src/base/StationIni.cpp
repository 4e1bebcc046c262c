#include "base/StationIni.h"

#include "base/IniFile.h"
#include "base/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>

bool StationIniPath(const QString& section, QString* path, const QString& programDir)
{
    const QString dir = withTrailingSlash(programDir.isEmpty() ? programDirectory() : programDir);
    const IniFile local = IniFile::load(dir + QStringLiteral("local.ini"));
    const QString defaultPath = dir + QStringLiteral("tables/templates/station.ini");

    QString result = local.value(section, QStringLiteral("INIFILE"), defaultPath);
    if (result != defaultPath) {
        QString relative = result;
        relative.replace(u'\\', u'/');
        result = QDir::cleanPath(dir + relative);
    }
    if (path)
        *path = result;

    // Only an existing plain file counts; a directory or a name with a NUL byte does not.
    if (result.contains(QChar(0)))
        return false;
    return QFileInfo(result).isFile();
}
