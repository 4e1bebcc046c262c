// The rules attached to the events of the data sets.
#include "station/TDBModule.h"

#include "station/DataSets.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "station/SessionHooks.h"

namespace {

bool sameInteger(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

// A link whose position changed (a new link always counts as changed) first makes room for
// it among its siblings. A failure is shown and the post goes on.
//
// The links are held in memory and other commands move siblings in the database (a link
// put first shifts every other one), so what was read may be out of date. An edit that
// leaves the position as it was read (the "selectable" flag) keeps the stored position
// instead of writing the old one back; a new position is compared with the stored one.
void TDBModule::qrySEQPartBeforePost(RowSet& ds)
{
    QVariant seq = ds.value(QStringLiteral("SEQ"));
    bool changed = ds.state() == RowSet::State::Insert;
    if (!changed) {
        QVariant stored;
        FbStatement st(taGraficInterface(), QStringLiteral("select SEQ from SEQPART where ROOT = ? and PART = ?"));
        st.setValue(0, ds.oldValue(QStringLiteral("ROOT")));
        st.setValue(1, ds.oldValue(QStringLiteral("PART")));
        st.execute();
        if (st.fetch())
            stored = st.value(0);
        st.close();
        if (sameInteger(ds.oldValue(QStringLiteral("SEQ")), seq) && stored.isValid()) {
            if (!sameInteger(stored, seq))
                ds.setValue(QStringLiteral("SEQ"), stored);
            return;
        }
        changed = !stored.isValid() || !sameInteger(stored, seq);
    }
    if (!changed)
        return;
    try {
        FbStatement st(taGraficInterface(), QStringLiteral("execute procedure CHANGE_SEQ ?, ?, ?"));
        st.setValue(0, ds.value(QStringLiteral("ROOT")));
        st.setValue(1, ds.value(QStringLiteral("PART")));
        st.setValue(2, seq);
        st.execute();
        setDatabaseModified(true);
    } catch (const FbError& error) {
        showError(error.text());
    }
}

// A new task gets its marker row at once (position 0, 0 and size 0 until the editor
// places it).
void TDBModule::qryBoltsAfterInsert(RowSet& ds)
{
    RowSet& pos = qryPosition();
    pos.setSql(QStringLiteral("insert into BOLTS_POSITION (BOLT,POS_X,POS_Y,RATIO)   values (:BOLT, :X, :Y, :RATIO)"));
    pos.setParam(QStringLiteral("BOLT"), ds.integer(QStringLiteral("BOLT")));
    pos.setParam(QStringLiteral("X"), ds.value(QStringLiteral("POS_X")).toDouble());
    pos.setParam(QStringLiteral("Y"), ds.value(QStringLiteral("POS_Y")).toDouble());
    pos.setParam(QStringLiteral("RATIO"), ds.integer(QStringLiteral("V_SIZE")));
    pos.execSql();
    setDatabaseModified(true);
}

void TDBModule::qryBarCodeBeforeInsert(RowSet& ds)
{
    Q_UNUSED(ds);
    m_barcodePending = true;
}

// A new barcode row is numbered after the others and belongs to the owner the set was
// opened for.
void TDBModule::qryBarCodeBeforePost(RowSet& ds)
{
    if (!m_barcodePending || ds.state() != RowSet::State::Insert)
        return;
    ds.setValue(QStringLiteral("SEQ"), ds.recordCount() + 1);
    ds.setValue(QStringLiteral("PART"), m_barcodePart);
    ds.setValue(QStringLiteral("GENERIC"), m_barcodeGeneric);
    m_barcodePending = false;
}

// After a delete the rows are numbered 1..n again in their order.
void TDBModule::qryBarCodeAfterDelete(RowSet& ds)
{
    const RowSet::Bookmark position = ds.bookmark();
    ds.disableControls();
    try {
        int seq = 1;
        for (bool more = ds.first(); more; more = ds.next(), ++seq) {
            if (ds.integer(QStringLiteral("SEQ")) == seq)
                continue;
            ds.edit();
            ds.setValue(QStringLiteral("SEQ"), seq);
            ds.post();
        }
    } catch (...) {
        ds.cancel();
        ds.gotoBookmark(position);
        ds.enableControls();
        throw;
    }
    ds.gotoBookmark(position);
    ds.enableControls();
    setDatabaseModified(true);
}

void TDBModule::qryTotalTypBeforePost(RowSet& ds)
{
    // A model belongs to the family whose models the set holds (a redo posts it while
    // another family may be focused); without one, to the focused family.
    if (const int shown = ds.param(QStringLiteral("generic")).toInt(); shown != 0) {
        ds.setValue(QStringLiteral("GENERIC"), shown);
        return;
    }
    RowSet& families = qryFamily();
    if (families.currentRow() < 0)
        return;
    ds.setValue(QStringLiteral("GENERIC"), families.value(QStringLiteral("GENERIC")));
}

void TDBModule::qryFamilyBeforeInsert(RowSet& ds)
{
    m_familyRemembered = ds.integer(QStringLiteral("GENERIC"));
}

void TDBModule::qryFamilyBeforePost(RowSet& ds)
{
    m_familyRemembered = ds.integer(QStringLiteral("GENERIC"));
}

void TDBModule::qryFamilyBeforeDelete(RowSet& ds)
{
    m_familyRemembered = ds.integer(QStringLiteral("GENERIC"));
}

// After a post or a delete of a family: changes pending, and the tools window's family
// filter is built again.
void TDBModule::qryFamilyAfterPost(RowSet& ds)
{
    Q_UNUSED(ds);
    if (m_familyRemembered == 0)
        return;
    setDatabaseModified(true);
    m_familyRemembered = 0;
    m_hooks->rebuildFamilyFilter();
}

void TDBModule::qryGWKAfterInsert(RowSet& ds)
{
    ds.setValue(QStringLiteral("TOOL"), m_currentTool);
}
