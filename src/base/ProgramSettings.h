#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>

class IniFile;

// Field-type codes of the free job, task and action properties.
enum PropertyKind {
    PropertyText = 1,
    PropertyInteger = 3,
    PropertyBoolean = 5,
    PropertyFloat = 6,
    PropertyDateTime = 11,
};

// Property name (trimmed, lower case) to PropertyKind code.
using PropertyNameMap = QMap<QString, int>;

// What the program INI says, read once at start-up. The flags carry the names of their
// keys in section GLOBAL. The password is kept here for the connection only: it is never
// logged or shown.
struct ProgramSettings
{
    QString DATABASE;
    bool LEVEL = false;
    bool NACHANZUG = false;
    bool SOCKETS_IN_USE = false;
    bool MULTIPLE_STATIONS = false;
    bool POSITION_ENCODER_IN_USE = false;

    QString USER = QStringLiteral("sysdba");
    QString PASSWORD = QStringLiteral("plumtrees");
    QString CODEPAGE = QStringLiteral("windows-1252");
    // Seconds a change waits for data that another user of the database is changing before
    // it is refused (0: refused at once). A negative or unreadable value gives the default.
    int LOCK_TIMEOUT = 5;

    PropertyNameMap jobPropertyNames;
    PropertyNameMap taskPropertyNames;
    PropertyNameMap actionPropertyNames;

    // Reads the program INI; `programDir` is the program's directory (the DATABASE default
    // is that directory followed by "basic.fdb"). ISC_USER and ISC_PASSWORD, when set and
    // not empty, override USER and PASSWORD.
    static ProgramSettings read(const QString& iniPath, const QString& programDir);
    static ProgramSettings read(const QString& iniPath, const QString& programDir,
                                const QProcessEnvironment& environment);
    static ProgramSettings fromIni(const IniFile& ini, const QString& programDir,
                                   const QProcessEnvironment& environment);

    // The process-wide settings (defaults until setCurrent is called at start-up).
    static const ProgramSettings& current();
    static void setCurrent(const ProgramSettings& settings);
};

// Reads one property-name section: empty names skipped, names trimmed and lower-cased,
// kinds compared exactly with "int", "float", "logic" and "time", anything else text.
PropertyNameMap readPropertyNames(const IniFile& ini, const QString& section);
int propertyKindCode(const QString& kindText);

// An INI integer: optional sign, then decimal digits or hexadecimal digits after "0x" or
// "$"; surrounding blanks are ignored. Anything else (also an empty text or a number out of
// range) gives `defaultValue` and *ok = false.
int parseIniInteger(const QString& text, int defaultValue, bool* ok = nullptr);
// An INI boolean: an integer by the rule above, 0 false, any other number true.
bool parseIniBool(const QString& text, bool defaultValue);

// The executable's path with ".ini" appended after removing the file name's extension.
QString programIniPath(const QString& executablePath);
// The directory of the running program, with a trailing '/'.
QString programDirectory();
// `dir` with exactly one trailing '/' (an empty text stays empty).
QString withTrailingSlash(const QString& dir);
