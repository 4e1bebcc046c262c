// Positioning in and reading through the catalog data sets.
#include "station/TDBModule.h"

#include "base/LongRead.h"
#include "base/Prompt.h"
#include "station/DataSets.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "firebird/TextCodec.h"
#include "station/txQuery.h"
#include "base/Translation.h"

// ------------------------------------------------------------------ positioning

bool TDBModule::locateIn(RowSet& ds, const QString& column, int id)
{
    // An id of 0 is never located. The current row is checked first, so a data set already on the
    // wanted id is not moved.
    if (id == 0 || !ds.isOpen())
        return false;
    const QVariant current = ds.value(column);
    if (current.isValid() && !current.isNull() && current.toInt() == id)
        return true;
    try {
        return ds.locate(column, id);
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

bool TDBModule::LocateBolt(int bolt)
{
    return locateIn(qryBolts(), QStringLiteral("BOLT"), bolt);
}

bool TDBModule::LocatePart(int part)
{
    return locateIn(qryPart(), QStringLiteral("PART"), part);
}

bool TDBModule::LocateListedPart(int part)
{
    return locateIn(qryOberGruppe(), QStringLiteral("PART"), part);
}

bool TDBModule::LocateSeqPart(int root, int part)
{
    RowSet& ds = qrySEQPart();
    // Works like locateIn, but on the ROOT and PART pair. ROOT may be 0 (the top level); only a
    // PART of 0 is refused.
    if (part == 0 || !ds.isOpen())
        return false;
    const QVariant r = ds.value(QStringLiteral("ROOT"));
    const QVariant p = ds.value(QStringLiteral("PART"));
    if (!r.isNull() && !p.isNull() && r.toInt() == root && p.toInt() == part)
        return true;
    try {
        return ds.locate({QStringLiteral("ROOT"), QStringLiteral("PART")}, {root, part});
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

// ------------------------------------------------------------------ reading

int TDBModule::FindPartByShortName(const QString& name)
{
    const QString trimmed = name.trimmed();
    try {
        // The engine ignores trailing blanks when it compares texts; the length test makes
        // the comparison exact, so "Motor" does not find an entry stored as "Motor  ".
        const int length = int(m_connection.codec().encode(trimmed).size());
        if (length > 255)
            return 0; // longer than any stored name
        txQuery q(QStringLiteral("select Part from PART where SHORT = cast(? as varchar(255)) and char_length(SHORT) = ?"),
                  {trimmed, length});
        return q.eof() ? 0 : q.integer(0);
    } catch (const FbError& error) {
        showError(error.text());
        return 0;
    }
}

int TDBModule::OpenGroupList(int root, const QString& caption)
{
    // An empty caption falls back to the translated default. The text is cut to 32 and 64
    // characters for the two caption columns.
    const QString text = caption.isEmpty() ? _("all Groups and Jobs") : caption;
    RowSet& ds = qryOberGruppe();
    try {
        ds.close();
        // The caption row is there whenever the catalog has entries and links (its
        // condition is always true); an empty catalog lists nothing at all.
        ds.setSql(QStringLiteral(
            "select p.PART, s.SEQ, s.TYP, p.SHORT, p.IMAGE, p.IMAGE_CRC, p.NAME, p.NODE "
            "from SEQPART s, PART p where s.ROOT = :ROOT and s.PART = p.PART "
            "union "
            "select 0, 0, 0, cast(:CAPTION_SHORT as varchar(32)), cast(null as varchar(32)), 0, "
            "cast(:CAPTION_NAME as varchar(64)), 0 from RDB$DATABASE "
            "where -1 = -1 and exists (select 1 from SEQPART) and exists (select 1 from PART) "
            "order by 2, 1"));
        // The caption row has 0 for both SEQ and PART, and the union is ordered by SEQ then PART,
        // so it sorts among the links by those zeros.
        ds.setParam(QStringLiteral("ROOT"), root);
        ds.setParam(QStringLiteral("CAPTION_SHORT"), text.left(32));
        ds.setParam(QStringLiteral("CAPTION_NAME"), text.left(64));
        ds.open();
        // The count includes the caption row when that row is present.
        return ds.recordCount();
    } catch (const FbError& error) {
        showError(error.text());
        return 0;
    }
}

int TDBModule::OpenCurrentLevel()
{
    // Without a level nothing is opened; the first entry of partsLevels is the parent whose
    // children are read.
    if (partsLevels.empty())
        return 0;
    RowSet& ds = qryPart();
    const LongRead reading(_("Reading the catalog level …"));
    try {
        // Through a server the level's rows carry its first cards' picture keys.
        DataSets::useLevelSql(ds, !DatabaseName::serverHost(databaseName()).isEmpty());
        ds.close();
        ds.setParam(QStringLiteral("PARENT"), partsLevels.front().part);
        ds.open();
        return ds.recordCount();
    } catch (const FbError& error) {
        showError(error.text());
        return 0;
    }
}

// Closing and then opening applies any parameters set beforehand; errors are shown and answered as
// false.
bool TDBModule::reopen(RowSet& ds)
{
    try {
        ds.close();
        ds.open();
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

bool TDBModule::RefreshSeqParts()
{
    return reopen(qrySEQPart());
}

bool TDBModule::RefreshRecycleBin()
{
    return reopen(qryPartGarbage());
}

bool TDBModule::OpenBarcodes(int part, int generic)
{
    // The part and generic are stored on the module before the reopen, even when the reopen fails.
    m_barcodePart = part;
    m_barcodeGeneric = generic;
    RowSet& ds = qryBarCode();
    // Parameters are set on the closed data set, and reopen then opens it with them.
    ds.close();
    ds.setParam(QStringLiteral("PART"), part);
    ds.setParam(QStringLiteral("GENERIC"), generic);
    return reopen(ds);
}

bool TDBModule::OpenFamilyMembers(int generic)
{
    RowSet& ds = qryFamGroup();
    ds.close();
    ds.setParam(QStringLiteral("GENERIC"), generic);
    return reopen(ds);
}

bool TDBModule::OpenTargetValues(int part)
{
    RowSet& ds = qrySollWerte();
    ds.close();
    ds.setParam(QStringLiteral("PART"), part);
    return reopen(ds);
}

bool TDBModule::OpenBolts(int part)
{
    RowSet& ds = qryBolts();
    ds.close();
    ds.setParam(QStringLiteral("PART"), part);
    return reopen(ds);
}

bool TDBModule::OpenModels(int generic)
{
    RowSet& ds = qryTotalTyp();
    ds.close();
    ds.setParam(QStringLiteral("generic"), generic);
    return reopen(ds);
}

bool TDBModule::OpenToolPrograms(int tool)
{
    RowSet& ds = qryGWK();
    ds.close();
    ds.setParam(QStringLiteral("Tool"), tool);
    return reopen(ds);
}

int TDBModule::ReadPartImageInfo(int part, QString& name)
{
    // name is empty whenever no row is found or the query fails. The answer is the stored
    // Image_CRC, which is 0 in those cases.
    name.clear();
    try {
        txQuery q(QString::asprintf("select SHORT, Image_CRC from Part where  Part = %d", part));
        if (q.eof())
            return 0;
        name = q.text(0);
        return q.integer(1);
    } catch (const FbError& error) {
        showError(error.text());
        name.clear();
        return 0;
    }
}

int TDBModule::CountParents(int part)
{
    FbTransaction& tr = taGraficInterface();
    // The cached count is used only for the same nonzero part, in the same transaction object,
    // while it is active and unchanged since the count was stored. A cached count of 0 or less is
    // answered as -1.
    if (part != 0 && part == m_levelLinks.part && m_levelLinks.transaction == &tr && tr.isActive()
        && tr.changeSerial() == m_levelLinks.serial)
        return m_levelLinks.count > 0 ? m_levelLinks.count : -1;
    try {
        // The prepared statement is made on first use and kept. After an error it is dropped, so
        // the next call prepares it again.
        if (!m_sqlGetParentCount)
            m_sqlGetParentCount = std::make_unique<FbStatement>(
                taGraficInterface(), QStringLiteral("select Count(ROOT)  from seqpart where Part = ?  group by  Part"));
        FbStatement& st = *m_sqlGetParentCount;
        st.close();
        st.setInt(0, part);
        st.execute();
        // group by Part yields no row for an entry without parents, which gives -1. So -1 means no
        // parents or an error, while an entry with two links answers 2.
        const int count = st.fetch() ? st.integer(0) : -1;
        st.close();
        return count > 0 ? count : -1;
    } catch (const FbError& error) {
        m_sqlGetParentCount.reset();
        showError(error.text());
        return -1;
    }
}

bool TDBModule::JobHasBolts(int part)
{
    try {
        txQuery q(QString::asprintf("select count (*)  from Bolt where PART= %d", part));
        // false when the count is 0, when there is no row, or when the query fails.
        return !q.eof() && q.integer(0) > 0;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}
