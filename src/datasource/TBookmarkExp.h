#pragma once

#include "firebird/RowSet.h"

// Walks a data set from its first row and afterwards returns to where it was. While it
// lives, the views of the data set are not told about the moves.
//
//   {
//       TBookmarkExp walk(rows, false);
//       for (; !rows.eof(); rows.next()) ...
//   } // back on the row that was current
//
// A data set that was closed is opened (on its first row) and no position is kept; it is
// closed again at the end only when `closeOnExit` is set.
class TBookmarkExp
{
public:
    TBookmarkExp(RowSet& dataSet, bool closeOnExit);
    ~TBookmarkExp();
    TBookmarkExp(const TBookmarkExp&) = delete;
    TBookmarkExp& operator=(const TBookmarkExp&) = delete;

private:
    RowSet& m_dataSet;
    RowSet::Bookmark m_bookmark = 0;
    bool m_hasBookmark = false;
    bool m_closeOnExit;
};
