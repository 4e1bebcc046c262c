/*
 * Carries out one request of the import program: parse the argument, answer a diff from the two
 * package descriptions alone, and otherwise read the settings, check the database and export
 * folder, take the folder's lock, write the package and, for distribute, copy it to each station.
 * The log prints from the start and is attached to its file only after the export folder is known
 * to be writable, and the lines printed before then still reach the file. Each failure returns
 * Failure after an error line.
 */
#include "exporter/ImportProgram.h"

#include "base/IniFile.h"
#include "base/ProgramSettings.h"
#include "exporter/Distribution.h"
#include "exporter/ExportError.h"
#include "exporter/ExportPackage.h"
#include "exporter/ImportCommandLine.h"
#include "exporter/ImportLog.h"
#include "exporter/PackageContent.h"
#include "exporter/StationDiff.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// 0 when a new file can be made in `folder`, else the system's error code.
int writeProbe(const QString& folder)
{
    // The process id in the name keeps two runs probing the same folder apart, and O_EXCL makes an
    // existing file of that name a failure rather than opening it.
    const QByteArray probe =
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".ZarnImp.probe.%1").arg(QCoreApplication::applicationPid())));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(probe.constData());
    return 0;
}

} // namespace

ImportProgram::ImportProgram(const QString& programDir, QTextStream& out, QTextStream& err)
    : m_programDir(programDir), m_out(out), m_err(err)
{
}

int ImportProgram::run(const QStringList& arguments)
{
    const ImportCommandLine::Request request = ImportCommandLine::parse(arguments);
    if (!request.isValid()) {
        if (!request.refusal.isEmpty())
            m_err << request.refusal << '\n';
        m_err << ImportCommandLine::usage() << Qt::flush;
        return Usage;
    }
    // A diff reads neither the settings nor a database and writes no log file.
    if (request.mode == ImportCommandLine::diffMode)
        return diff(request.firstPackage, request.secondPackage);
    ImportLog log(m_out, m_err);
    const QString iniPath = programIniPath(ImportCommandLine::programPath(m_programDir));
    const ProgramSettings settings = ProgramSettings::read(iniPath, m_programDir);
    log.info(QStringLiteral("%1 of %2").arg(request.mode, request.databaseName));

    // A name with a server address is not a local file, so only a plain path is checked for an
    // existing file.
    const QString path = DatabaseName::withoutServerAddress(request.databaseName);
    if (path == request.databaseName && !QFileInfo(path).isFile()) {
        log.error(QStringLiteral("the database %1 does not exist").arg(path));
        return Failure;
    }
    ExportPackage package(request.databaseName, settings.USER, settings.PASSWORD, settings.CODEPAGE);
    package.setStationCheck(m_stationCheck);
    const QString exportDir = package.exportFolder();
    // errno is cleared so that a mkpath failure that sets no code is reported as EACCES rather
    // than as an older code.
    errno = 0;
    if (!QDir().mkpath(exportDir)) {
        log.error(ExportError::system(QStringLiteral("cannot create the folder"), exportDir, errno ? errno : EACCES).text());
        return Failure;
    }
    // A folder this program may not write in is said as such, not taken for another run's lock.
    if (const int error = writeProbe(exportDir)) {
        log.error(ExportError::system(QStringLiteral("cannot write in the export folder"), exportDir, error).text());
        return Failure;
    }
    if (!log.attachFile(QDir(exportDir).filePath(logFileName)))
        log.error(QStringLiteral("cannot write the log file in %1").arg(exportDir));

    QLockFile lock(QDir(exportDir).filePath(lockFileName));
    lock.setStaleLockTime(0); // only a lock of a process that is gone is taken over
    // Waits up to 30 minutes (30 × 60 × 1000 ms) for another run on the same export folder;
    // LockFailedError means the lock was still held when the wait ended.
    if (!lock.tryLock(30 * 60 * 1000)) {
        if (lock.error() == QLockFile::LockFailedError)
            log.error(QStringLiteral("another export of this database does not end"));
        else
            log.error(QStringLiteral("cannot take the lock file %1 in the export folder %2")
                          .arg(lockFileName, exportDir));
        return Failure;
    }

    ExportPackage::Result result;
    try {
        result = package.write([&log](const QString& line) { log.info(line); });
    } catch (const ExportError& error) {
        log.error(error.text());
        return Failure;
    } catch (const FbError& error) {
        log.error(QStringLiteral("the export failed: ") + error.text());
        return Failure;
    }
    // An import ends here; the package folder in result is only needed for distribution.
    if (request.mode == ImportCommandLine::importMode)
        return Success;

    // The stations come from the same INI file the settings were read from.
    const QList<Distribution::Station> stations = Distribution::stations(IniFile::load(iniPath), m_programDir);
    if (stations.isEmpty()) {
        log.error(QStringLiteral("section DISTRIBUTE of %1 names no station folder").arg(iniPath));
        return Failure;
    }
    int failed = 0;
    for (const Distribution::Station& station : stations) {
        const Distribution::Outcome outcome = Distribution::copyTo(result.folder, station);
        // A failing station does not stop the others, and the count decides the exit code: with 3
        // stations and 1 failure the log says "distributed to 2 of 3 stations" and the run returns
        // Failure.
        const QString line = QStringLiteral("station %1 (%2): %3").arg(station.number).arg(station.folder, outcome.message);
        if (outcome.ok) {
            log.info(line);
        } else {
            log.error(line);
            ++failed;
        }
    }
    log.info(QStringLiteral("distributed to %1 of %2 stations").arg(stations.size() - failed).arg(stations.size()));
    return failed == 0 ? Success : Failure;
}

int ImportProgram::diff(const QString& first, const QString& second)
{
    const PackageContent::Description before = PackageContent::read(first);
    // The second package is read only when the first was read, so when both are bad the first
    // package's error is the one printed.
    const PackageContent::Description after = before.ok() ? PackageContent::read(second) : PackageContent::Description{};
    if (!before.ok() || !after.ok()) {
        m_err << (before.ok() ? after.error : before.error) << '\n' << Qt::flush;
        return Failure;
    }
    // Each package is named by its last path component; cleanPath drops a trailing slash first, so
    // "a/b/" is shown as "b".
    m_out << StationDiff::text(StationDiff::between(before.content, after.content), QFileInfo(QDir::cleanPath(first)).fileName(),
                               QFileInfo(QDir::cleanPath(second)).fileName())
          << Qt::flush;
    return Success;
}
