#pragma once

#include <QString>
#include <QtGlobal>
#include <stdexcept>

// Operation numbers (VAR1) are 16-bit signed in the job model. A number that does not
// fit is refused where it enters the sequence instead of wrapping to another operation.
class OperationNumberError : public std::range_error
{
public:
    explicit OperationNumberError(int number);
    int number() const { return m_number; }
    // The translated message for the person.
    const QString& text() const { return m_text; }

private:
    int m_number;
    QString m_text;
};

namespace OperationNumber {
constexpr int maximum = 32767;
constexpr int minimum = -32768;
inline bool fits(int number) { return number >= minimum && number <= maximum; }
// The number as the model keeps it; throws OperationNumberError when it does not fit.
qint16 checked(int number);
} // namespace OperationNumber
