#pragma once

#include <QString>
#include <limits>
#include <stdexcept>

// Step numbers of a sequence column end at the top of their range: a step added after the
// highest one would wrap round to the lowest number and sort first. Such a step is refused
// with this error; its what() holds the translated text too.
class StepNumberError : public std::range_error
{
public:
    StepNumberError();
    // The translated message for the person.
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

namespace StepNumber {
constexpr int maximum = std::numeric_limits<int>::max();
// The translated refusal of a step beyond `maximum`.
QString rangeText();
} // namespace StepNumber
