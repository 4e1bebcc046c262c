#include "exporter/ImportCommandLine.h"

#include "base/Translation.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// The import program's own lines that tell its outcome, in the planner's language. What it
// says of a failure stays in its own words.
QString shown(const QString& line)
{
    static const QRegularExpression written(QStringLiteral("^package (.*) written$"));
    static const QRegularExpression exists(QStringLiteral("^package (.*) exists already$"));
    static const QRegularExpression distributed(QStringLiteral("^distributed to ([0-9]+) of ([0-9]+) stations$"));
    static const QRegularExpression findings(
        QStringLiteral("^([0-9]+) finding\\(s\\) in the database, written into (.*); exported all the same$"));
    if (const auto m = written.match(line); m.hasMatch())
        return _("package %1 written").arg(m.captured(1));
    if (const auto m = exists.match(line); m.hasMatch())
        return _("package %1 exists already").arg(m.captured(1));
    if (const auto m = distributed.match(line); m.hasMatch())
        return _("distributed to %1 of %2 stations").arg(m.captured(1), m.captured(2));
    if (const auto m = findings.match(line); m.hasMatch())
        return _("%1 finding(s) in the database, written into %2; exported all the same").arg(m.captured(1), m.captured(2));
    return line;
}

} // namespace


namespace ImportCommandLine {

QString argument(const QString& mode, const QString& databaseName)
{
    return QStringLiteral("[%1=%2]").arg(mode, databaseName);
}

QString programFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("ZarnImp.exe");
#else
    return QStringLiteral("ZarnImp");
#endif
}

QString programPath(const QString& programDir)
{
    return QDir(programDir).filePath(programFileName());
}

Request parse(const QStringList& arguments)
{
    Request request;
    const QString text = arguments.join(QLatin1Char(' '));
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return request;
    const int equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return request;
    const QString mode = text.mid(1, equals - 1);
    QString name = text.mid(equals + 1, text.size() - equals - 2);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (mode == diffMode) {
        // Both folders are read as given; two requests in one, or a third folder, are refused.
        const QString both = text.mid(equals + 1, text.size() - equals - 2);
        const QStringList parts = both.split(QLatin1Char(','));
        const auto unquoted = [](QString part) {
            part = part.trimmed();
            if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
                part = part.mid(1, part.size() - 2);
            return part;
        };
        if (parts.size() != 2 || unquoted(parts.at(0)).isEmpty() || unquoted(parts.at(1)).isEmpty()
            || both.contains(QLatin1Char('[')) || both.contains(QLatin1Char(']'))) {
            request.refusal = QStringLiteral("diff takes two package folders separated by one comma, "
                                             "[diff=<package1>,<package2>]; given: %1")
                                  .arg(text);
            return request;
        }
        request.mode = mode;
        request.firstPackage = unquoted(parts.at(0));
        request.secondPackage = unquoted(parts.at(1));
        return request;
    }
    if ((mode != importMode && mode != distributeMode) || name.trimmed().isEmpty())
        return request;
    // "[import=a] [distribute=b]" is two requests, not one database named "a] [distribute=b".
    static const QRegularExpression second(QStringLiteral("\\]\\s*\\[(%1|%2)=").arg(importMode, distributeMode));
    if (name.contains(second))
        return request;
    request.mode = mode;
    request.databaseName = name;
    return request;
}

QString usage()
{
    return QStringLiteral(
        "usage: %1 \"[import=<database>]\" | \"[distribute=<database>]\" | \"[diff=<package1>,<package2>]\"\n"
        "  import      writes the export package of the database's last save into the folder\n"
        "              export beside the database (backup, description, checksums)\n"
        "  distribute  does the same and copies the package to every folder listed in section\n"
        "              DISTRIBUTE (STATION1, STATION2, ...) of %2.ini\n"
        "  diff        prints what changed from the first export package (a folder) to the second\n"
        "  <database>  a file path, or address:path for a database on a server\n")
        .arg(programFileName(), QStringLiteral("ZarnImp"));
}

QString outcome(const QString& mode, int exitCode, const QString& output, const QString& errors)
{
    static const QRegularExpression said(QStringLiteral("^(package .* (written|exists already)|distributed to .*|[0-9]+ finding.*)$"));
    QStringList lines;
    if (exitCode != 0)
        lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (said.match(line.trimmed()).hasMatch())
            lines.append(shown(line.trimmed()));
    if (exitCode == -1)
        lines.prepend(_("%1 ended abnormally").arg(programFileName()));
    else if (exitCode != 0 && lines.isEmpty())
        lines.append(_("%1 ended with exit code %2").arg(programFileName()).arg(exitCode));
    if (lines.isEmpty())
        lines.append(mode == distributeMode ? _("distributed") : _("exported"));
    return lines.join(QStringLiteral("; "));
}

} // namespace ImportCommandLine
