#include "base/NumberEntry.h"

#include "base/Translation.h"

namespace NumberEntry {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The example a refusal shows, in the form of the program's language.
QString example(const Field& field)
{
    if (field.kind == Kind::Whole)
        return QStringLiteral("42");
    // decimals 0 shows 12, any other value 12.5, in the language's form, e.g. "12,5" where the
    // mark is a comma.
    return shown(field.decimals == 0 ? 12 : 12.5);
}

QString notANumber(const Field& field, const QString& typed)
{
    if (field.kind == Kind::Whole)
        return _("%1: \"%2\" is not a whole number. Enter a number such as %3.")
            .arg(field.name, typed, example(field));
    return _("%1: \"%2\" is not a number. Enter a number such as %3 (\".\" or \",\" as the decimal mark, "
             "no thousands separator).")
        .arg(field.name, typed, example(field));
}

QString outsideRange(const Field& field, const QString& typed)
{
    return _("%1: %2 lies outside the range from %3 to %4.")
        .arg(field.name, typed, shown(field.lowest), shown(field.highest));
}

// An optional sign and 1 to 18 digits, nothing else: the value straight from the digits
// (exact in 64 bits; as a double rounded as the text would be read). Any other text is
// left to the full reading, which also words its refusal.
bool readPlainWhole(const QString& typed, double* value)
{
    const qsizetype size = typed.size();
    qsizetype at = 0;
    const bool negative = size > 0 && typed.at(0) == u'-';
    if (size > 0 && (negative || typed.at(0) == u'+'))
        ++at;
    // A lone sign or more than 18 digits goes to the full reading. Eighteen digits stay below
    // 2^63, so number cannot overflow.
    if (at == size || size - at > 18)
        return false;
    qint64 number = 0;
    for (; at < size; ++at) {
        const QChar c = typed.at(at);
        if (!isDigit(c))
            return false;
        number = number * 10 + (c.unicode() - u'0');
    }
    *value = negative ? -double(number) : double(number);
    return true;
}

} // namespace

Field wholeField(const QString& name, qint64 lowest, qint64 highest)
{
    Field f;
    f.name = name;
    f.kind = Kind::Whole;
    f.decimals = 0;
    f.lowest = double(lowest);
    f.highest = double(highest);
    return f;
}

Field decimalField(const QString& name, int decimals)
{
    Field f;
    f.name = name;
    f.kind = Kind::Decimal;
    f.decimals = decimals;
    return f;
}

Reading read(const QString& text, const Field& field)
{
    Reading r;
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        r.ok = true;
        r.empty = true;
        return r;
    }
    double value = 0;
    // Whole-field text that is not plain, such as "1.5", falls through to the scan, which refuses
    // the mark because marks are taken only for Decimal fields.
    if (field.kind == Kind::Whole && readPlainWhole(typed, &value)) {
        if (value < field.lowest || value > field.highest) {
            r.refusal = outsideRange(field, typed);
            return r;
        }
        r.ok = true;
        r.value = value == 0 ? 0.0 : value; // no negative zero
        return r;
    }
    // sign, digits, at most one mark, digits; at least one digit
    int at = 0;
    if (typed.at(0) == u'-' || typed.at(0) == u'+')
        ++at;
    // The scan builds a C-locale text: "-" is kept, "+" dropped, and either mark becomes ".".
    // "-3,25" gives "-3.25" with fraction 2.
    QString digits = typed.left(at) == QStringLiteral("-") ? QStringLiteral("-") : QString();
    int mark = -1;
    int count = 0;
    int fraction = 0;
    for (; at < typed.size(); ++at) {
        const QChar c = typed.at(at);
        if (isDigit(c)) {
            digits.append(c);
            ++count;
            if (mark >= 0)
                ++fraction;
        } else if ((c == u'.' || c == u',') && mark < 0 && field.kind == Kind::Decimal) {
            mark = at;
            digits.append(u'.');
        } else {
            r.refusal = notANumber(field, typed);
            return r;
        }
    }
    // A sign alone, or a sign with a mark such as "+,", has no digit and is refused here.
    if (count == 0) {
        r.refusal = notANumber(field, typed);
        return r;
    }
    // With decimals 1, "-3,25" (fraction 2) is refused; decimals -1 skips the check.
    if (field.decimals >= 0 && fraction > field.decimals && field.kind == Kind::Decimal) {
        r.refusal = _("%1: \"%2\" has more than %3 digits after the decimal mark. Enter a number such as %4.")
                        .arg(field.name, typed, QString::number(field.decimals), example(field));
        return r;
    }
    bool ok = false;
    value = QLocale::c().toDouble(digits, &ok);
    // A failed conversion is also worded as out of range. Whole numbers with 19 or more digits
    // reach this range check through the scan.
    if (!ok || value < field.lowest || value > field.highest) {
        r.refusal = outsideRange(field, typed);
        return r;
    }
    r.ok = true;
    r.value = value == 0 ? 0.0 : value; // no negative zero
    return r;
}

QLocale locale()
{
    QLocale l(Translation::language());
    // Leaving out the group separator shows 12345.5 without thousands grouping, the form read()
    // accepts back.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString shown(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    // 'f' with FloatingPointShortest gives the fewest digits that read back as the same double,
    // with no exponent: 0.1 shows as "0.1".
    return locale().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString shownText(const QString& stored)
{
    // Checked as an any-decimals field with the default ±1e15 range. Text outside that range, or
    // not a number, is returned unchanged.
    const Reading r = read(stored, decimalField(QString()));
    if (!r.ok || r.empty)
        return stored;
    // The digits as stored, with the language's decimal mark.
    QString text = stored.trimmed();
    const QString mark = locale().decimalPoint();
    // A text that reads has at most one mark, so this loop replaces a single character.
    for (int at = 0; at < text.size(); ++at) {
        if (text.at(at) == u'.' || text.at(at) == u',')
            text.replace(at, 1, mark);
    }
    return text;
}

QString storedText(double value)
{
    if (value == 0)
        value = 0;
    // The C locale's "." mark makes the stored text the same in every language.
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace NumberEntry
