#include "sequence/OperationNumber.h"

#include "base/Translation.h"
#include "station/txQuery.h"

#include <vector>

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

int OperationNumber::lowestUnused(const QSet<int>& alsoUsed)
{
    std::vector<bool> used(size_t(maximum) + 1, false);
    for (int number : alsoUsed) {
        if (number >= 1 && number <= maximum)
            used[size_t(number)] = true;
    }
    txQuery q(QStringLiteral("select VAR1 from AKTION_01 where VAR1 between 1 and 32767 "
                             "union select VAR1 from AKTION where VAR1 between 1 and 32767 "
                             "union select VAR2 from AKTION where VAR2 between 1 and 32767 "
                             "union select VAR2 from AKTION_02 where VAR2 between 1 and 32767"));
    for (; !q.eof(); q.next())
        used[size_t(q.integer(0))] = true;
    for (int number = 1; number <= maximum; ++number) {
        if (!used[size_t(number)])
            return number;
    }
    return 0;
}
