/*
 * Holds the operating-system language table as a constant array and answers lookups in both
 * directions with a linear scan that stops at the first matching row. The order of rows therefore
 * decides what a shared number or code resolves to. codeForLocaleLanguage chains the two scans,
 * and a step that finds nothing falls back to "en".
 */
#include "base/LanguageTable.h"

#include <iterator>

namespace {

// row(index) hands rows out by position. Inserting or moving a row changes the indexes callers see
// and which of several rows with the same number wins.
constexpr LanguageTable::Row kRows[] = {
    {0x36, "af"}, {0x1C, "sq"}, {0x84, "gsw"}, {0x5E, "am"}, {0x01, "ar"}, {0x2B, "hy"}, {0x4D, "as"}, {0x2C, "az"},
    {0x45, "bn"}, {0x6D, "ba"}, {0x2D, "eu"}, {0x23, "be"}, {0x1A, "bs"}, {0x1A, "bs"}, {0x7E, "br"}, {0x02, "bg"},
    {0x92, "ku"}, {0x5C, "chr"}, {0x03, "ca"}, {0x04, "zh"}, {0x83, "co"}, {0x1A, "hr"}, {0x05, "cs"}, {0x06, "da"},
    {0x8C, "prs"}, {0x65, "dv"}, {0x13, "nl"}, {0x09, "en"}, {0x25, "et"}, {0x38, "fo"}, {0x64, "fil"}, {0x0B, "fi"},
    {0x0C, "fr"}, {0x62, "fy"}, {0x56, "gl"}, {0x37, "ka"}, {0x07, "de"}, {0x08, "el"}, {0x6F, "kl"}, {0x47, "gu"},
    {0x68, "ha"}, {0x75, "haw"}, {0x0D, "he"}, {0x39, "hi"}, {0x0E, "hu"}, {0x0F, "is"}, {0x70, "ig"}, {0x21, "id"},
    {0x5D, "iu"}, {0x3C, "ga"}, {0x34, "xh"}, {0x35, "zu"}, {0x10, "it"}, {0x11, "ja"}, {0x4B, "kn"}, {0x3F, "kk"},
    {0x53, "kh"}, {0x86, "qut"}, {0x87, "rw"}, {0x57, "kok"}, {0x12, "ko"}, {0x40, "ky"}, {0x54, "lo"}, {0x26, "lv"},
    {0x27, "lt"}, {0x2E, "dsb"}, {0x6E, "lb"}, {0x2F, "mk"}, {0x3E, "ms"}, {0x4C, "ml"}, {0x3A, "mt"}, {0x81, "mi"},
    {0x7A, "arn"}, {0x4E, "mr"}, {0x7C, "moh"}, {0x50, "mn"}, {0x61, "ne"}, {0x14, "no"}, {0x82, "oc"}, {0x48, "or"},
    {0x63, "ps"}, {0x29, "fa"}, {0x15, "pl"}, {0x16, "pt"}, {0x67, "ff"}, {0x46, "pa"}, {0x6B, "quz"}, {0x18, "ro"},
    {0x17, "rm"}, {0x19, "ru"}, {0x85, "sah"}, {0x3B, "smn"}, {0x3B, "se"}, {0x4F, "sa"}, {0x1A, "sr"}, {0x6C, "nso"},
    {0x32, "tn"}, {0x59, "sd"}, {0x5B, "si"}, {0x1B, "sk"}, {0x24, "sl"}, {0x0A, "es"}, {0x41, "sw"}, {0x1D, "sv"},
    {0x5A, "syr"}, {0x28, "tg"}, {0x5F, "tzm"}, {0x49, "ta"}, {0x44, "tt"}, {0x4A, "te"}, {0x1E, "th"}, {0x51, "bo"},
    {0x73, "ti"}, {0x1F, "tr"}, {0x42, "tk"}, {0x22, "uk"}, {0x2E, "hsb"}, {0x20, "ur"}, {0x80, "ug"}, {0x43, "uz"},
    {0x03, "ca"}, {0x2A, "vi"}, {0x52, "cy"}, {0x88, "wo"}, {0x78, "ii"}, {0x6A, "yo"},
};

// Guards the row count: adding or removing a row fails the build until this count is changed too.
static_assert(std::size(kRows) == 126, "the language table has 126 rows");

} // namespace

int LanguageTable::rowCount()
{
    return static_cast<int>(std::size(kRows));
}

LanguageTable::Row LanguageTable::row(int index)
{
    // An index outside 0..rowCount()-1 gives the row {-1, ""} instead of reading past the array.
    if (index < 0 || index >= rowCount())
        return Row{-1, ""};
    return kRows[index];
}

QString LanguageTable::codeForPrimaryLanguage(int primaryLanguage)
{
    for (const Row& r : kRows) {
        if (r.primaryLanguage == primaryLanguage)
            return QString::fromLatin1(r.code);
    }
    // A number no row has lands here, including the -1 that primaryLanguageForCode answers for an
    // unknown code.
    return QStringLiteral("en");
}

int LanguageTable::primaryLanguageForCode(const QString& code)
{
    // Lower-casing lets "SR" match the row "sr", since the table's codes are written in lower
    // case.
    const QString lower = code.toLower();
    for (const Row& r : kRows) {
        if (lower == QLatin1String(r.code))
            return r.primaryLanguage;
    }
    return -1;
}

QString LanguageTable::codeForLocaleLanguage(const QString& localeLanguage)
{
    // Traced: "se" has the number 0x3B, whose first row is "smn", so "se" comes back as "smn"; a
    // code in no row gives -1 and so "en".
    const int primary = primaryLanguageForCode(localeLanguage);
    if (primary < 0)
        return QStringLiteral("en");
    return codeForPrimaryLanguage(primary);
}
