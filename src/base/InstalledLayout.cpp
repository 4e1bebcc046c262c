/*
 * Sets up a per-user copy of an installed program. detect() confirms the installed layout by a
 * marker file beside the executable, finds the shared data folder through the marker's
 * LAYOUT/SHARE value, and derives the user's program and config folders from the XDG variables or
 * HOME. prepare() creates those folders, links program files and the tables folder into the user's
 * folder, copies the INI templates and stations there, and collects each failure as text instead
 * of stopping. activate() runs both steps and records the user's program folder for
 * activeProgramFolder().
 */
#include "base/InstalledLayout.h"

#include "base/FileCopy.h"
#include "base/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace InstalledLayout {

namespace {

// What the user's program folder links to the installed program's folder.
const char* const kProgramLinks[] = {"ZarnImp", "firebird", "libfbclient.so"};
// The INI files a user gets a copy of: the template's name in the shared folder.
const char* const kIniFiles[] = {"operation_guide_editor.ini", "ZarnImp.ini"};
// The stations a user gets a writable copy of.
const char* const kStations[] = {"demo.fdb", "basic.fdb"};

// For example, with XDG_DATA_HOME unset and HOME=/home/u, this gives /home/u/.local/share. An
// empty result means neither variable is usable.
QString xdgFolder(const QProcessEnvironment& environment, const char* variable, const char* fallback)
{
    const QString value = environment.value(QString::fromLatin1(variable));
    // Relative values are invalid and ignored, as the XDG rules say.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return QString();
    return QDir::cleanPath(home + u'/' + QString::fromLatin1(fallback));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes `link` a symbolic link to `target`. A link to another place is replaced; a file or
// folder of the user's under that name is kept. A missing target removes a link of ours.
void ensureLink(const QString& target, const QString& link, QStringList& problems)
{
    const QFileInfo info(link);
    const bool targetExists = QFileInfo::exists(target);
    if (info.isSymLink()) {
        // A link that already points at the existing target is left as it is. A link to any other
        // place, or one whose target is missing, is removed.
        if (targetExists && info.symLinkTarget() == QFileInfo(target).absoluteFilePath())
            return;
        // The old link must go first, because QFile::link() fails when the link name already
        // exists.
        if (!QFile::remove(link)) {
            problems << QStringLiteral("cannot replace the link %1").arg(link);
            return;
        }
    } else if (info.exists()) {
        return; // the user's own
    }
    // When the target is missing, any stale link has been removed and no new one is made.
    if (!targetExists)
        return;
    if (!QFile::link(target, link))
        problems << QStringLiteral("cannot create the link %1 to %2").arg(link, target);
}

// Copies `source` to `target` when there is nothing under that name yet; the copy appears
// only whole and is the user's to write.
void copyIfMissing(const QString& source, const QString& target, QStringList& problems)
{
    // exists() follows links, so a dangling link reports false. isSymLink() keeps such a name
    // untouched as well.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        return;
    if (!QFileInfo(source).isFile()) {
        problems << QStringLiteral("the installation lacks %1").arg(source);
        return;
    }
    const QString part = FileCopy::temporaryNameBeside(target);
    // copyToNewFile() creates the part exclusively and deletes it itself when the copy fails.
    if (const int error = FileCopy::copyToNewFile(source, part)) {
        problems << QStringLiteral("cannot copy %1 to %2: %3").arg(source, part, systemError(error));
        return;
    }
    // The mode (owner read/write, others read) is set before the rename, so the final name never
    // appears with other permissions.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    if (const int error = FileCopy::replace(part, target)) {
        QFile::remove(part);
        problems << QStringLiteral("cannot create %1: %2").arg(target, systemError(error));
    }
}

QString& activeFolder()
{
    // A function-local static that only activate() sets; it stays empty until then.
    static QString folder;
    return folder;
}

} // namespace

QString activeProgramFolder()
{
    return activeFolder();
}

QString markerFileName()
{
    return QStringLiteral("installed-layout.ini");
}

QString folderName()
{
    return QStringLiteral("operation-guide-editor");
}

bool detect(const QString& programFilesDir, const QProcessEnvironment& environment, Folders* folders)
{
    // The folder is made absolute first, so a relative SHARE value resolves against a fixed place.
    const QString programFiles = QDir::cleanPath(QFileInfo(programFilesDir).absoluteFilePath());
    const QString marker = QDir(programFiles).filePath(markerFileName());
    if (!QFileInfo(marker).isFile())
        return false;
    QString share = IniFile::load(marker).value(QStringLiteral("LAYOUT"), QStringLiteral("SHARE"));
    // For example, a program folder /opt/app/lib/oge with no SHARE value gives
    // /opt/app/share/operation-guide-editor after cleanPath().
    if (share.isEmpty())
        share = QStringLiteral("../../share/") + folderName();
    if (QDir::isRelativePath(share))
        share = programFiles + u'/' + share;

    Folders result;
    result.programFiles = programFiles;
    result.share = QDir::cleanPath(share);
    const QString data = xdgFolder(environment, "XDG_DATA_HOME", ".local/share");
    const QString config = xdgFolder(environment, "XDG_CONFIG_HOME", ".config");
    result.userProgram = data.isEmpty() ? QString() : data + u'/' + folderName();
    result.userConfig = config.isEmpty() ? QString() : config + u'/' + folderName();
    // Callers may pass null to learn only whether the layout is installed.
    if (folders)
        *folders = result;
    return true;
}

QStringList prepare(const Folders& folders)
{
    QStringList problems;
    if (folders.userProgram.isEmpty() || folders.userConfig.isEmpty()) {
        problems << QStringLiteral("neither HOME nor XDG_DATA_HOME and XDG_CONFIG_HOME name the user's folders");
        return problems;
    }
    if (!QFileInfo(folders.share).isDir()) {
        problems << QStringLiteral("the installation lacks its data folder %1").arg(folders.share);
        return problems;
    }
    for (const QString& folder : {folders.userProgram, folders.userConfig}) {
        // errno is cleared so a stale value is never reported. EACCES is used when mkpath() fails
        // without setting errno. The isDir() check also catches a plain file under that name.
        errno = 0;
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            problems << QStringLiteral("cannot create the folder %1: %2").arg(folder, systemError(errno ? errno : EACCES));
            return problems;
        }
    }
    const QDir program(folders.programFiles);
    const QDir share(folders.share);
    const QDir user(folders.userProgram);
    const QDir config(folders.userConfig);

    for (const char* name : kProgramLinks) {
        const QString file = QString::fromLatin1(name);
        ensureLink(program.filePath(file), user.filePath(file), problems);
    }
    ensureLink(share.filePath(QStringLiteral("tables")), user.filePath(QStringLiteral("tables")), problems);
    // The copy comes before the link, because ensureLink() makes no link to a missing target; a
    // failed copy therefore leaves no link behind.
    for (const char* name : kIniFiles) {
        const QString file = QString::fromLatin1(name);
        copyIfMissing(share.filePath(file), config.filePath(file), problems);
        ensureLink(config.filePath(file), user.filePath(file), problems);
    }
    // Stations are copied, not linked, so that each user writes their own. A user's existing
    // station is never overwritten.
    for (const char* name : kStations) {
        const QString file = QString::fromLatin1(name);
        copyIfMissing(share.filePath(file), user.filePath(file), problems);
    }
    return problems;
}

bool activate(QStringList* problems)
{
    Folders folders;
    if (!detect(QCoreApplication::applicationDirPath(), QProcessEnvironment::systemEnvironment(), &folders))
        return true;
    const QStringList found = prepare(folders);
    // Problems are reported even when the answer is true: only an unusable user program folder
    // makes activation fail.
    if (problems)
        *problems = found;
    if (folders.userProgram.isEmpty() || !QFileInfo(folders.userProgram).isDir())
        return false;
    activeFolder() = folders.userProgram;
    return true;
}

} // namespace InstalledLayout
