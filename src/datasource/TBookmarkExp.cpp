#include "datasource/TBookmarkExp.h"

#include "firebird/FbError.h"

TBookmarkExp::TBookmarkExp(RowSet& dataSet, bool closeOnExit) : m_dataSet(dataSet), m_closeOnExit(closeOnExit)
{
    m_dataSet.disableControls();
    try {
        if (m_dataSet.isOpen()) {
            m_bookmark = m_dataSet.bookmark();
            m_hasBookmark = true;
            m_dataSet.first();
        } else {
            m_dataSet.open();
        }
    } catch (...) {
        m_dataSet.enableControls();
        throw;
    }
}

TBookmarkExp::~TBookmarkExp()
{
    // Back on the row first, so that the views, told at the end, see only where it stands.
    try {
        if (m_dataSet.isOpen() && m_hasBookmark)
            m_dataSet.gotoBookmark(m_bookmark);
        else if (!m_hasBookmark && m_closeOnExit)
            m_dataSet.close();
    } catch (const FbError&) {
        // Going back is a courtesy: a row that went away leaves the data set where it is.
    }
    m_dataSet.enableControls();
}
