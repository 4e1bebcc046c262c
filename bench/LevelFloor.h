#pragma once

#include <QString>

// The rows a catalog level must show, as the floors of the level benchmarks read them: the
// entries with their links, nothing else (the keys of the first screen's card pictures are
// a statement of their own there, CardPictureKeys::sql()). The program's level query reads
// the same rows and carries those keys in its first rows.
inline QString levelEntriesSql()
{
    return QStringLiteral("select p.PART, s.SEQ, p.SHORT, p.IMAGE_CRC, p.NAME, p.NODE, s.TYP, p.EXTENDED "
                          "from SEQPART s, PART p where s.ROOT = ? and s.PART = p.PART order by s.SEQ, s.PART");
}
