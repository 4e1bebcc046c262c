#pragma once

#include <QString>
#include <QStringList>

class TextCodec;

// Names and texts of the Families tab that need no window: the name of a new family, the
// name of a family's copy, and whether a typed text fits its column.
namespace FamilyNames {

// Widths of the family tables' text columns, in characters of the station's code page.
constexpr int familyNameLength = 32; // FT_FAMILIES.NAME
constexpr int modelNameLength = 32;  // TOTALTYP.NAME
constexpr int maskLength = 64;       // TOTALTYP.BARCODE and PARTCODE.CODE

// "new family" + blank + the number of families listed before the new one.
QString NewFamilyName(int listedBefore);

// "Copy(n) " + base for the first n whose trimmed text equals no trimmed name of `taken`.
// When the candidate is longer than `maxLength`, the base is cut so that the prefix stays
// whole and the name fits the column.
QString CopyFamilyName(const QString& base, const QStringList& taken, int maxLength = familyNameLength);

// Why a family cannot be named `name`: another family (`otherNames`, the names of every
// family but the one renamed) has that name, compared after trimming as the names of copies
// are. An empty text when it can.
QString TakenNameProblem(const QString& name, const QStringList& otherNames);

// Why `text` cannot be stored in a column of `maxLength` characters, or an empty text
// when it can: too long, or (with a codec) holding characters the code page lacks, which
// would reach the database as '?' - a wildcard in a barcode mask; the first such character
// is named). With a column name the text begins with it, so that the planner knows which
// cell was refused. The station's one rule for typed texts (TextEntry).
QString FieldTextProblem(const QString& text, int maxLength, const TextCodec* codec = nullptr,
                         const QString& columnName = QString());

} // namespace FamilyNames
