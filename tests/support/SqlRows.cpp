/*
 * Runs one query in the given transaction and turns its rows into text lines for comparisons in
 * checks.
 */
#include "SqlRows.h"

#include "firebird/FbStatement.h"

QStringList sqlRows(FbTransaction& transaction, const QString& sql, const QVariantList& params)
{
    FbStatement st(transaction, sql);
    // Parameter i binds to the i-th placeholder, so `params` must list the values in placeholder
    // order.
    for (int i = 0; i < params.size(); ++i)
        st.setValue(i, params.at(i));
    st.execute();
    QStringList lines;
    while (st.fetch()) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c)
            cells << (st.isNull(c) ? QStringLiteral("<null>") : st.value(c).toString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}
