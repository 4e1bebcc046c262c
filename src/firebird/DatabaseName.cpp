#include "firebird/DatabaseName.h"

#include <QDir>
#include <QFileInfo>

namespace DatabaseName {

quint32 ipv4Prefix(const QString& text)
{
    if (text.isEmpty() || !text.at(0).isDigit())
        return 0;
    quint32 parts[4] = {0, 0, 0, 0};
    int pos = 0;
    for (int i = 0; i < 4; ++i) {
        int digits = 0;
        quint32 value = 0;
        while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
            if (++digits > 3)
                return 0;
            value = value * 10 + quint32(text.at(pos).unicode() - '0');
            ++pos;
        }
        if (digits == 0 || value > 255)
            return 0;
        parts[i] = value;
        if (i < 3) {
            if (pos >= text.size() || text.at(pos) != QLatin1Char('.'))
                return 0;
            ++pos;
        }
    }
    if (parts[0] == 0 && parts[1] == 0 && parts[2] == 0)
        return 0;
    return (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
}

QString fromConfiguredValue(const QString& value, const QString& serverPrefix)
{
    if (ipv4Prefix(value) != 0)
        return value;
    return serverPrefix + value;
}

QString withoutServerAddress(const QString& name)
{
    if (ipv4Prefix(name) == 0)
        return name;
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 7)
        return name.mid(colon + 1);
    return name;
}

QString serverHost(const QString& name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon < 2) // no colon, or a drive letter
        return QString();
    const QString host = name.left(colon);
    if (host.startsWith(QLatin1Char('/')) || host.contains(QLatin1Char('\\')) || host.trimmed() != host)
        return QString();
    // "host/port": only a port number may follow a slash; "data/x" is a folder.
    const int slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        bool port = false;
        host.mid(slash + 1).toUInt(&port);
        if (!port || slash == 0)
            return QString();
    }
    return host;
}

QString serverPrefixFor(const QString& programDir)
{
#ifdef Q_OS_WIN
    const QString marker = QStringLiteral("gds32.dll");
#else
    const QString marker = QStringLiteral("libfbclient.so");
#endif
    if (QFileInfo::exists(QDir(programDir).filePath(marker)))
        return QString();
    return QStringLiteral("127.0.0.1:");
}

} // namespace DatabaseName
