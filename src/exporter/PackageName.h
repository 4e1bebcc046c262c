#pragma once

#include <QLocale>
#include <QString>

// Names of the package folders in the export folder. A package is named after the time of its
// save stamp in the order year-month-day hour-minute-second ("2026-12-13_11-25-58"), so that
// the folders sort by time whatever the date format of the stamp. The stamp is the text the
// editor wrote in its system's short date and long time format; it is read in that format
// (`locale`, the system's), else in the formats of C, en_US and de_DE. A stamp that is no time
// gives its letters and digits, every run of other characters one '-'.
// A later package of the same stamp (the database changed without a new stamp) gets the
// revision 2, 3, ... as "-002", "-003", which sorts after the earlier ones.
namespace PackageName {

QString ofStamp(const QString& stamp, const QLocale& locale = QLocale::system());

// The name of revision `revision` (1: the base name itself).
QString revision(const QString& base, int revision);

// The revision of `folderName` among the packages of `base`; 0 when it is none of them.
int revisionOf(const QString& base, const QString& folderName);

} // namespace PackageName
