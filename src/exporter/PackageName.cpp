/*
 * Turns the editor's save stamp into a folder name that sorts by time. The stamp is read as a date
 * and time in several locales, and when none reads it, its letters and digits are used instead.
 * Later packages of the same stamp get a three-digit revision suffix, and revisionOf() inverts
 * revision() for a given base name.
 */
#include "exporter/PackageName.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString lettersAndDigits(const QString& stamp)
{
    QString name;
    bool gap = false;
    for (const QChar c : stamp) {
        // Only ASCII letters and digits are kept; each run of other characters between kept ones
        // becomes one '-', and runs at the start or end vanish, so "13.12.26 11:25" gives
        // "13-12-26-11-25".
        const bool kept = c.unicode() < 128 && c.isLetterOrNumber();
        if (kept) {
            if (gap && !name.isEmpty())
                name += QLatin1Char('-');
            name += c;
        }
        gap = !kept;
    }
    return name;
}

// A date format with a year of two digits reads it as 19xx; a stamp is of this century.
QDate withCentury(QDate date, const QString& format)
{
    // With "dd.MM.yy", "13.12.26" reads as 1926 and is moved to 2026.
    if (date.isValid() && !format.contains(QStringLiteral("yyyy")) && date.year() < 2000)
        date = date.addYears(100);
    return date;
}

QTime readTime(const QString& text, const QLocale& locale)
{
    const QString longFormat = locale.timeFormat(QLocale::LongFormat);
    QString withoutZone = longFormat;
    // Removing every 't' drops the zone from a format such as "HH:mm:ss t".
    withoutZone.remove(QLatin1Char('t'));
    withoutZone = withoutZone.trimmed();
    for (const QString& format : {longFormat, withoutZone}) {
        QTime time = locale.toTime(text, format);
        if (time.isValid())
            return time;
        // The zone's name may be one the reading does not know: read without it.
        QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Drops trailing words one at a time, so "11:25:58 MEZ" is tried again as "11:25:58".
        while (words.size() > 1) {
            words.removeLast();
            time = locale.toTime(words.join(QLatin1Char(' ')), format);
            if (time.isValid())
                return time;
        }
    }
    return QTime();
}

// The stamp as the short date, a blank and the long time of `locale`.
QDateTime readStamp(const QString& stamp, const QLocale& locale)
{
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // The date may itself hold blanks, so each blank from the left is tried as the split point
    // until both a date and a time read.
    for (int blank = stamp.indexOf(QLatin1Char(' ')); blank > 0; blank = stamp.indexOf(QLatin1Char(' '), blank + 1)) {
        const QDate date = withCentury(locale.toDate(stamp.left(blank), dateFormat), dateFormat);
        if (!date.isValid())
            continue;
        const QTime time = readTime(stamp.mid(blank + 1).trimmed(), locale);
        if (time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime();
}

} // namespace

namespace PackageName {

QString ofStamp(const QString& stamp, const QLocale& locale)
{
    const QString text = stamp.simplified();
    // The given locale is tried first, then C, en_US and de_DE; the first that reads a valid time
    // fixes the name.
    for (const QLocale& l : {locale, QLocale::c(), QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE"))}) {
        const QDateTime time = readStamp(text, l);
        if (time.isValid())
            return time.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    }
    return lettersAndDigits(stamp);
}

QString revision(const QString& base, int revision)
{
    // Revisions are padded to three digits, so revision 2 of "X" is "X-002"; revision 1 or less is
    // the base itself.
    return revision <= 1 ? base : base + QStringLiteral("-%1").arg(revision, 3, 10, QLatin1Char('0'));
}

int revisionOf(const QString& base, const QString& folderName)
{
    if (folderName == base)
        return 1;
    if (!folderName.startsWith(base + QLatin1Char('-')))
        return 0;
    static const QRegularExpression number(QStringLiteral("^[0-9]{3,9}$"));
    const QString suffix = folderName.mid(base.size() + 1);
    if (!number.match(suffix).hasMatch())
        return 0;
    const int n = suffix.toInt();
    // The round trip through revision() refuses other paddings and revision 1, so "X-0002" and
    // "X-001" both give 0.
    return n >= 2 && revision(base, n) == folderName ? n : 0;
}

} // namespace PackageName
