#pragma once

#include <QProcessEnvironment>
#include <QString>

// The language of the user's locale, found as gettext finds it: the locale is the first
// non-empty of LC_ALL, LC_MESSAGES and LANG; LANGUAGE (a colon-separated list, its first
// entry counts) comes before it unless the locale is "C" or "POSIX", which gettext treats as
// "no translation".
class SystemLanguage
{
public:
    // The lower-case language part of a locale name ("de_DE.UTF-8@euro" gives "de");
    // empty for "C", "POSIX" and names without a language.
    static QString languageOfLocale(const QString& localeName);

    // The locale's language code, empty when there is none (C/POSIX or nothing set).
    static QString localeLanguage(const QProcessEnvironment& environment);

    // The program's default language code: the locale's language mapped through the
    // language table ("hr" gives "bs"); "en" when there is none or it is not in the table.
    static QString defaultCode(const QProcessEnvironment& environment);
};
