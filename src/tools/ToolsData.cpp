/*
 * Sets up the two parameter data sets of the tools window and answers the tool and program
 * questions with plain statements. The before-post hook of the parameter definitions pins their
 * tool type and records in m_needsRebuild whether the columns of that type must be built again.
 * The after-post hook reads and clears that flag, marks the database changed and calls the rebuild
 * handler. Deletes also take two steps: the before-delete hook keeps the type in m_deletedType,
 * and the after-delete hook hands it to the handler. The static methods run txQuery statements
 * with the numbers formatted into the SQL text.
 */
#include "tools/ToolsData.h"

#include "station/TDBModule.h"
#include "station/txQuery.h"

namespace {

// Compares a column's value before the edit with its current one. A null differs from any non-null
// value and equals another null. Two non-null values are compared as text, so 5 and "5" count as
// unchanged.
bool changed(const RowSet& ds, const char* column)
{
    const QString name = QLatin1String(column);
    const QVariant before = ds.oldValue(name);
    const QVariant now = ds.value(name);
    if (before.isNull() || now.isNull())
        return before.isNull() != now.isNull();
    return before.toString() != now.toString();
}

} // namespace

ToolsData::ToolsData(TDBModule& db)
    : m_db(db), m_params(db.transactionSource(), QStringLiteral("qryParams")),
      m_values(db.transactionSource(), QStringLiteral("qryValues"))
{
    using E = RowSet::Event;
    m_params.setSql(QStringLiteral("select *  from TT_PARAMS order by SEQ"));
    // TT_PARAMS is keyed by FID alone and names the generator PARAMS_GEN for FID. TT_VALUES below
    // is keyed by the pair PARAMID, TOOL_ID and names no generator.
    m_params.setTable({QStringLiteral("TT_PARAMS"), {QStringLiteral("FID")},
                       {QStringLiteral("FID"), QStringLiteral("TOOLTYPE_ID"), QStringLiteral("PARAMTYPE"),
                        QStringLiteral("NAME"), QStringLiteral("DESCRIPTION"), QStringLiteral("SEQ"),
                        QStringLiteral("STRLEN"), QStringLiteral("SUBSET")},
                       QStringLiteral("PARAMS_GEN"), QStringLiteral("FID")});
    // The hooks run in pairs around each post and delete. The member fields carry what a before
    // hook learned over to its after hook.
    m_params.on(E::BeforePost, [this](RowSet& ds) { paramsBeforePost(ds); });
    m_params.on(E::AfterPost, [this](RowSet& ds) { paramsAfterPost(ds); });
    m_params.on(E::BeforeDelete, [this](RowSet& ds) { paramsBeforeDelete(ds); });
    m_params.on(E::AfterDelete, [this](RowSet& ds) { paramsAfterDelete(ds); });

    // The values of one tool type's parameters at a time (the tool lists set TOOLTYPE). The
    // outer join makes the engine go from the type's parameters to their values by the key
    // of TT_VALUES; an inner join read every value of the table.
    m_values.setSql(QStringLiteral("select v.PARAMID, v.TOOL_ID, v.VAL from TT_PARAMS p left join TT_VALUES v on "
                                   "v.PARAMID = p.FID where p.TOOLTYPE_ID = :TOOLTYPE and v.PARAMID is not null"));
    m_values.setTable({QStringLiteral("TT_VALUES"), {QStringLiteral("PARAMID"), QStringLiteral("TOOL_ID")},
                       {QStringLiteral("PARAMID"), QStringLiteral("TOOL_ID"), QStringLiteral("VAL")}, {}, {}});
    // Expanding a tool type reads its values again: the statement stays prepared.
    m_values.setKeepPrepared(true);
    // Values and tool types are changed here too: closing asks about them like any change.
    m_values.on(E::AfterPost, [&db](RowSet&) { db.DBChangeEvent(); });
    db.qryToolType().on(E::AfterPost, [&db](RowSet&) { db.DBChangeEvent(); });
}

// A new row keeps whatever type it was given. On an edit of an existing row, a cleared or changed
// TOOLTYPE_ID is set back to the old value. Example: a definition of type 3 edited to type 5 is
// posted with type 3.
void ToolsData::paramsBeforePost(RowSet& ds)
{
    const QString type = QStringLiteral("TOOLTYPE_ID");
    const bool appended = ds.state() == RowSet::State::Insert;
    if (!appended) {
        const QVariant before = ds.oldValue(type);
        // An old null means the row had no type yet, so any new type is accepted.
        if (!before.isNull() && (ds.value(type).isNull() || ds.value(type).toInt() != before.toInt()))
            ds.setValue(type, before); // a parameter stays with its tool type
    }
    // Only a new row, or a change to NAME, SEQ, SUBSET or PARAMTYPE, asks for a rebuild. Editing
    // only DESCRIPTION or STRLEN does not.
    m_needsRebuild = appended || changed(ds, "NAME") || changed(ds, "SEQ") || changed(ds, "SUBSET")
                     || changed(ds, "PARAMTYPE");
}

// The flag is cleared before the handler is called, so a handler that posts again starts from a
// clean flag. The database is marked changed on every post, whether or not there is a rebuild.
// Nothing is rebuilt without a type or without a handler set.
void ToolsData::paramsAfterPost(RowSet& ds)
{
    const QVariant type = ds.value(QStringLiteral("TOOLTYPE_ID"));
    const bool rebuild = m_needsRebuild;
    m_needsRebuild = false;
    m_db.DBChangeEvent();
    if (!type.isNull() && rebuild && m_rebuild)
        m_rebuild(type.toInt());
}

void ToolsData::paramsBeforeDelete(RowSet& ds)
{
    m_deletedType = ds.integer(QStringLiteral("TOOLTYPE_ID"));
}

// The saved type is reset to 0 before the handler runs, and the handler is called whatever that
// type is, 0 included.
void ToolsData::paramsAfterDelete(RowSet& ds)
{
    Q_UNUSED(ds);
    m_db.DBChangeEvent();
    const int type = m_deletedType;
    m_deletedType = 0;
    if (m_rebuild)
        m_rebuild(type);
}

// True as soon as one AKTION_02 row names the tool; only the first row is looked at.
bool ToolsData::ToolIsUsed(int tool)
{
    txQuery q(QString::asprintf("select program from aktion_02  where tool = %d", tool));
    return !q.eof();
}

// GWK is updated first, then AKTION_02, each with its own statement. Example: moving from 7 to 9
// sets every GWK and AKTION_02 row of tool 7 to tool 9.
void ToolsData::MoveToolReferences(int from, int to)
{
    txQuery(QString::asprintf("update GWK set TOOL = %d where TOOL = %d", to, from));
    txQuery(QString::asprintf("update AKTION_02 set TOOL = %d where TOOL = %d", to, from));
}

void ToolsData::SetToolType(int tool, int toolType)
{
    txQuery(QString::asprintf("update TOOL set TYP = %d where TOOL = %d", toolType, tool));
}

// Each entry joins the number and the name with one space; tool 12 named Nutrunner gives "12
// Nutrunner". A type with no tools yields an empty list.
QStringList ToolsData::ToolsOfType(int toolType)
{
    QStringList tools;
    for (txQuery q(QString::asprintf("select TOOL, NAME from TOOL where TYP = %d order by TOOL", toolType)); !q.eof();
         q.next())
        tools << QString::number(q.integer(0)) + QLatin1Char(' ') + q.text(1);
    return tools;
}

// Joins GWK with AKTION_02 on the tool number and looks for an operation naming the program. The
// result is true on the first match.
bool ToolsData::ProgramIsUsed(int program)
{
    txQuery q(QString::asprintf("select a.PROGRAM from GWK g, AKTION_02 a where g.TOOL = a.TOOL and a.PROGRAM = %d",
                                program));
    return !q.eof();
}

void ToolsData::closeAll()
{
    m_params.close();
    m_values.close();
}
