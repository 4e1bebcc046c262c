#pragma once

#include <QString>

// The operating-system language table: Windows primary language numbers and language codes,
// in a fixed order. Numbers and codes that occur more than once resolve to their first row
// (0x1A gives "bs", 0x3B "smn", 0x2E "dsb").
class LanguageTable
{
public:
    struct Row
    {
        int primaryLanguage;
        const char* code;
    };

    static int rowCount();
    static Row row(int index);

    // The code of the first row with this primary language number; "en" when there is none.
    static QString codeForPrimaryLanguage(int primaryLanguage);
    // The primary language number of the first row with this code (compared in lower case);
    // -1 when no row has it.
    static int primaryLanguageForCode(const QString& code);
    // A locale's language code ("hr", "de") mapped to its primary language number and back
    // to the table's code, so "hr" gives "bs"; a code not in the table gives "en".
    static QString codeForLocaleLanguage(const QString& localeLanguage);
};
