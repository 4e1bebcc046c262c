#include "base/ProgramSettings.h"

#include "base/IniFile.h"
#include "base/InstalledLayout.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kGlobal = QStringLiteral("GLOBAL");

ProgramSettings& currentSettings()
{
    static ProgramSettings settings;
    return settings;
}

int digitValue(QChar c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c.unicode() - u'A' + 10;
    return v < base ? v : -1;
}

} // namespace

int parseIniInteger(const QString& text, int defaultValue, bool* ok)
{
    if (ok)
        *ok = false;
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return defaultValue;

    // Decimal numbers must fit a signed 32-bit integer; hexadecimal ones may use all
    // 32 bits ($FFFFFFFF is -1).
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const int d = digitValue(s[i], base);
        if (d < 0)
            return defaultValue;
        value = value * base + d;
        if (value > limit)
            return defaultValue;
    }
    qint32 result = static_cast<qint32>(static_cast<quint32>(value));
    if (negative)
        result = static_cast<qint32>(0u - static_cast<quint32>(result));
    if (ok)
        *ok = true;
    return result;
}

bool parseIniBool(const QString& text, bool defaultValue)
{
    return parseIniInteger(text, defaultValue ? 1 : 0) != 0;
}

int propertyKindCode(const QString& kindText)
{
    const QString kind = kindText.trimmed();
    if (kind == u"int")
        return PropertyInteger;
    if (kind == u"float")
        return PropertyFloat;
    if (kind == u"logic")
        return PropertyBoolean;
    if (kind == u"time")
        return PropertyDateTime;
    return PropertyText;
}

PropertyNameMap readPropertyNames(const IniFile& ini, const QString& section)
{
    PropertyNameMap map;
    // keys() already keeps only the first of names that differ in letter case.
    for (const QString& key : ini.keys(section)) {
        const QString name = key.trimmed().toLower();
        if (name.isEmpty())
            continue;
        map.insert(name, propertyKindCode(ini.value(section, key)));
    }
    return map;
}

ProgramSettings ProgramSettings::read(const QString& iniPath, const QString& programDir)
{
    return read(iniPath, programDir, QProcessEnvironment::systemEnvironment());
}

ProgramSettings ProgramSettings::read(const QString& iniPath, const QString& programDir,
                                      const QProcessEnvironment& environment)
{
    return fromIni(IniFile::load(iniPath), programDir, environment);
}

ProgramSettings ProgramSettings::fromIni(const IniFile& ini, const QString& programDir,
                                         const QProcessEnvironment& environment)
{
    ProgramSettings s;
    s.DATABASE = ini.value(kGlobal, QStringLiteral("DATABASE"),
                           withTrailingSlash(programDir) + QStringLiteral("basic.fdb"));
    auto flag = [&ini](const char* key) {
        return parseIniBool(ini.value(kGlobal, QString::fromLatin1(key)), false);
    };
    s.LEVEL = flag("LEVEL");
    s.NACHANZUG = flag("NACHANZUG");
    s.SOCKETS_IN_USE = flag("SOCKETS_IN_USE");
    s.MULTIPLE_STATIONS = flag("MULTIPLE_STATIONS");
    s.POSITION_ENCODER_IN_USE = flag("POSITION_ENCODER_IN_USE");

    s.USER = ini.value(kGlobal, QStringLiteral("USER"), s.USER);
    s.PASSWORD = ini.value(kGlobal, QStringLiteral("PASSWORD"), s.PASSWORD);
    s.CODEPAGE = ini.value(kGlobal, QStringLiteral("CODEPAGE"), s.CODEPAGE);
    const int lockTimeout = parseIniInteger(ini.value(kGlobal, QStringLiteral("LOCK_TIMEOUT")), s.LOCK_TIMEOUT);
    if (lockTimeout >= 0)
        s.LOCK_TIMEOUT = lockTimeout;
    const QString envUser = environment.value(QStringLiteral("ISC_USER"));
    if (!envUser.isEmpty())
        s.USER = envUser;
    const QString envPassword = environment.value(QStringLiteral("ISC_PASSWORD"));
    if (!envPassword.isEmpty())
        s.PASSWORD = envPassword;

    s.jobPropertyNames = readPropertyNames(ini, QStringLiteral("JOB PROPERTY NAMES"));
    s.taskPropertyNames = readPropertyNames(ini, QStringLiteral("TASK PROPERTY NAMES"));
    s.actionPropertyNames = readPropertyNames(ini, QStringLiteral("ACTION PROPERTY NAMES"));
    return s;
}

const ProgramSettings& ProgramSettings::current()
{
    return currentSettings();
}

void ProgramSettings::setCurrent(const ProgramSettings& settings)
{
    currentSettings() = settings;
}

QString programIniPath(const QString& executablePath)
{
    const qsizetype slash = qMax(executablePath.lastIndexOf(u'/'), executablePath.lastIndexOf(u'\\'));
    const qsizetype dot = executablePath.lastIndexOf(u'.');
    // An extension is a dot inside the file name that does not start it.
    if (dot > slash + 1)
        return executablePath.left(dot) + QStringLiteral(".ini");
    return executablePath + QStringLiteral(".ini");
}

QString withTrailingSlash(const QString& dir)
{
    if (dir.isEmpty())
        return dir;
    QString d = QDir::fromNativeSeparators(dir);
    while (d.size() > 1 && d.endsWith(u'/'))
        d.chop(1);
    return d.endsWith(u'/') ? d : d + u'/';
}

QString programDirectory()
{
    // An installed program works in the user's own program folder.
    const QString userFolder = InstalledLayout::activeProgramFolder();
    return withTrailingSlash(userFolder.isEmpty() ? QCoreApplication::applicationDirPath() : userFolder);
}
