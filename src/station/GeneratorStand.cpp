/*
 * Reads and moves the station's generators, and acts only on names from programGenerators. present
 * asks which of them the database holds, read takes the current values of a list in one select,
 * and move shifts one generator by a computed step. Every generator name that reaches statement
 * text comes from the fixed list or has passed isProgramGenerator, and present binds the names
 * instead.
 */
#include "station/GeneratorStand.h"

#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

namespace {

// Every generator the program's tables take numbers from.
const char* const programGenerators[] = {"GEN_PART_ID",        "GEN_BOLT_ID",     "GEN_AKTION_ID",
                                         "GEN_AKTION_01_ID",   "GEN_FT_FAMILIES_ID", "GEN_TOTALTYP_ID",
                                         "GEN_GWK_ID",         "TOOL_GEN",        "PARAMS_GEN"};

bool isProgramGenerator(const QString& name)
{
    for (const char* known : programGenerators)
        if (name == QLatin1String(known))
            return true;
    return false;
}

} // namespace

QStringList GeneratorStand::present(FbTransaction& transaction)
{
    QString marks;
    // One marker per known generator: the nine names give nine comma-separated question marks.
    for (size_t i = 0; i < std::size(programGenerators); ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    FbStatement st(transaction, QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                                               "where RDB$GENERATOR_NAME in (%1)")
                                    .arg(marks));
    int index = 0;
    for (const char* name : programGenerators)
        st.setText(index++, QLatin1String(name));
    st.execute();
    QStringList found;
    while (st.fetch())
        found << st.text(0);
    // In the program's order, and only names the program knows.
    QStringList names;
    for (const char* name : programGenerators)
        if (found.contains(QLatin1String(name)))
            names << QLatin1String(name);
    return names;
}

GeneratorStand::Values GeneratorStand::read(FbTransaction& transaction, const QStringList& names)
{
    Values values;
    // With no names no statement is run and the map comes back empty.
    if (names.isEmpty())
        return values;
    QStringList columns;
    for (const QString& name : names) {
        if (!isProgramGenerator(name))
            continue;
        columns << QStringLiteral("gen_id(%1, 0)").arg(name);
    }
    FbStatement st(transaction, QStringLiteral("select %1 from RDB$DATABASE").arg(columns.join(QStringLiteral(", "))));
    st.execute();
    if (!st.fetch())
        return values;
    // The column index advances only for names that got a column above, so values stay paired with
    // their names even when unknown names are skipped.
    int column = 0;
    for (const QString& name : names)
        if (isProgramGenerator(name))
            values.insert(name, st.int64(column++));
    return values;
}

void GeneratorStand::move(FbTransaction& transaction, const QString& name, qint64 from, qint64 to)
{
    if (from == to || !isProgramGenerator(name))
        return;
    // The step is a number the program computed; the name one of its own words.
    FbStatement st(transaction, QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(name).arg(to - from));
    st.execute();
    st.fetch();
}
