#pragma once

#include <QLocale>
#include <QString>

// The one rule for numbers a person types into a cell (targets and limits, numeric
// property values, numeric tool parameters). A number is read the same in every language:
// blanks around it are ignored, "." and "," both are the decimal mark, and nothing else is
// taken - no thousands grouping, no second mark, no letters, no blanks inside, no
// exponent. A refusal names the field and shows a number the field takes. Numbers are shown
// back in the form of the program's language.
namespace NumberEntry {

enum class Kind {
    Whole,   // digits with an optional sign
    Decimal, // digits with an optional sign and at most one decimal mark
};

struct Field
{
    QString name;      // as the person sees it: a column caption, a property's name
    Kind kind = Kind::Decimal;
    int decimals = -1; // the most digits after the mark a decimal field keeps; -1: any
    double lowest = -1e15;
    double highest = 1e15;
};

// A field of whole numbers between `lowest` and `highest`.
Field wholeField(const QString& name, qint64 lowest, qint64 highest);
// A field of decimal numbers with at most `decimals` digits after the mark (-1: any).
Field decimalField(const QString& name, int decimals = -1);

struct Reading
{
    bool ok = false;
    bool empty = false; // nothing but blanks was typed (ok is then true and value 0)
    double value = 0;
    QString refusal;    // when not ok: the message for the person
};

// Reads `text` as `field` takes it.
Reading read(const QString& text, const Field& field);

// The locale of the program's language (the one the translation uses).
QLocale locale();
// `value` in the form of the program's language: its shortest exact digits, the
// language's decimal mark, no grouping.
QString shown(double value);
// A stored numeric text in the form of the program's language: its digits as stored, the
// language's decimal mark; a text that does not read as a number comes back as it is.
QString shownText(const QString& stored);
// The stored form of a number typed into a text-valued field: digits with "." as the mark.
QString storedText(double value);

} // namespace NumberEntry
