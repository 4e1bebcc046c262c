/*
 * Picks free operation numbers in 1..highest. lowestUnused marks each number that is taken in the
 * four tables or in the caller's set, and answers the first gap. renumberCopiedOperations asks it
 * again for every number a copy drew above the range, so each pass sees the number the previous
 * pass just wrote as used.
 */
#include "station/FreeOperationNumbers.h"

#include "station/txQuery.h"

#include <vector>

int FreeOperationNumbers::lowestUnused(const QSet<int>& alsoUsed)
{
    // Index i stands for number i and index 0 is never set, so the vector needs highest + 1
    // entries.
    std::vector<bool> used(size_t(highest) + 1, false);
    for (int number : alsoUsed) {
        if (number >= 1 && number <= highest)
            used[size_t(number)] = true;
    }
    // Every branch keeps to 1..32767, so each fetched number is a valid index into used.
    txQuery q(QStringLiteral("select VAR1 from AKTION_01 where VAR1 between 1 and 32767 "
                             "union select VAR1 from AKTION where VAR1 between 1 and 32767 "
                             "union select VAR2 from AKTION where VAR2 between 1 and 32767 "
                             "union select VAR2 from AKTION_02 where VAR2 between 1 and 32767"));
    for (; !q.eof(); q.next())
        used[size_t(q.integer(0))] = true;
    for (int number = 1; number <= highest; ++number) {
        if (!used[size_t(number)])
            return number;
    }
    return 0;
}

qint64 FreeOperationNumbers::generatorValue()
{
    txQuery q(QStringLiteral("select gen_id(GEN_AKTION_01_ID, 0) from RDB$DATABASE"));
    return q.eof() ? 0 : q.value(0).toLongLong();
}

bool FreeOperationNumbers::renumberCopiedOperations(int copy, qint64 generatorBefore)
{
    QList<int> made;
    {
        // Keeps only the copy's numbers that lie above both highest and the generator's value
        // before the copy: with generatorBefore 40000, 32800 is left alone and 40001 is taken.
        txQuery q(QString::asprintf("select distinct A.VAR1 from AKTION A join BOLT B on B.BOLT = A.BOLT "
                                    "where B.PART = %d and A.VAR1 > %d and A.VAR1 > %lld order by 1",
                                    copy, highest, generatorBefore));
        for (; !q.eof(); q.next())
            made << q.integer(0);
    }
    for (int number : std::as_const(made)) {
        const int free = lowestUnused();
        if (free == 0)
            return false;
        txQuery(QString::asprintf("update AKTION_01 set VAR1 = %d where VAR1 = %d", free, number));
        txQuery(QString::asprintf("update AKTION_02 set VAR2 = %d where VAR2 = %d", free, number));
        txQuery(QString::asprintf("update AKTION set VAR1 = %d where VAR1 = %d and BOLT in "
                                  "(select BOLT from BOLT where PART = %d)", free, number, copy));
        txQuery(QString::asprintf("update AKTION set VAR2 = %d where VAR2 = %d and BOLT in "
                                  "(select BOLT from BOLT where PART = %d)", free, number, copy));
    }
    return true;
}
