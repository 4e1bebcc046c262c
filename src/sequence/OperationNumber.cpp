/*
 * Narrows an int to the 16-bit operation number the model stores, throwing an error that carries
 * the number and a translated message.
 */
#include "sequence/OperationNumber.h"

#include "base/Translation.h"

OperationNumberError::OperationNumberError(int number)
    : std::range_error("operation number out of range"),
      m_number(number),
      m_text(_("Operation number %1 cannot be used: operation numbers go up to 32767.").arg(number))
{
}

qint16 OperationNumber::checked(int number)
{
    if (!fits(number))
        throw OperationNumberError(number);
    return qint16(number);
}
