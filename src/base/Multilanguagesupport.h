#pragma once

#include <QProcessEnvironment>
#include <QString>

// Choice of the program's language at start-up and loading of its files from
// tables/templates/ below the program's directory:
//   operation_guide_<code>.mo     the catalog of the program's own texts
//   devex_language_<code>.ini     the standard texts of the generic views (ToolkitTexts)
//   qtbase_<code>.qm              Qt's own texts, from Qt's translations directory
// An empty `programDir` means the running program's directory.

// The language code: key LANGUAGE of section GENERAL of the station INI (located through
// StationIniPath with `section`) when that file exists, else the locale's language mapped
// through the language table. The value from the file is taken as it is.
QString SelectLanguage(const QString& section, const QString& programDir = QString(),
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Chooses the language with section "EDITOR", loads the view texts when their INI exists,
// Qt's translation when it exists (needs a QCoreApplication), and the program's catalog, and
// makes `_` use it. A code that cannot be a plain file-name part (path characters, dots,
// blanks) loads no file at all, so the program stays in English. Returns the chosen code.
QString SetUpLanguage(const QString& programDir = QString(),
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// True for codes made only of letters, digits, '_', '-' and '@' (at most 32 characters).
bool isSafeLanguageCode(const QString& code);
// tables/templates/ below the program's directory, with a trailing '/'.
QString templatesDirectory(const QString& programDir = QString());
