/*
 * Reads the station's tables, one statement each, into the lists of StationRows. The rows keep the
 * order that each statement's order by gives, and SEQPART and AKTION_01 rows keep the engine's
 * order. Nulls stay empty optionals or null strings, so the checks can tell a null from 0. A
 * marker's coordinates and size are judged here and kept as text only where they are faulty.
 */
#include "exporter/StationRows.h"

#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

namespace {

std::optional<int> optionalInt(const FbStatement& st, int column)
{
    return st.isNull(column) ? std::nullopt : std::optional<int>(st.integer(column));
}

QString textOrNull(const FbStatement& st, int column)
{
    return st.isNull(column) ? QString() : st.text(column);
}

} // namespace

StationRows StationRows::read(FbTransaction& transaction)
{
    StationRows rows;
    {
        // Only a flag is read for THUMBNAIL, never the picture itself. NODE is kept as its raw
        // value for CatalogNode to judge.
        FbStatement st(transaction, QStringLiteral("select PART, SHORT, NODE, case when THUMBNAIL is null then 0 else 1 end "
                                                   "from PART order by PART"));
        st.execute();
        while (st.fetch())
            rows.entries.append({st.integer(0), textOrNull(st, 1), st.value(2), st.integer(3) == 1});
    }
    {
        FbStatement st(transaction, QStringLiteral("select PART, ROOT from SEQPART"));
        st.execute();
        while (st.fetch())
            rows.listings.append({st.integer(0), st.integer(1)});
    }
    {
        // Ascending order puts a null PART or SEQ first, as the checks expect.
        FbStatement st(transaction, QStringLiteral("select BOLT, NAME, PART, SEQ from BOLT order by PART, SEQ, BOLT"));
        st.execute();
        while (st.fetch())
            rows.bolts.append({st.integer(0), textOrNull(st, 1), optionalInt(st, 2), st.value(3)});
    }
    {
        FbStatement st(transaction, QStringLiteral("select BOLT, POS_X, POS_Y, RATIO from BOLTS_POSITION order by BOLT"));
        st.execute();
        while (st.fetch()) {
            Marker marker;
            marker.bolt = st.integer(0);
            const bool xNull = st.isNull(1), yNull = st.isNull(2);
            const double x = xNull ? 0 : st.number(1), y = yNull ? 0 : st.number(2);
            // A null coordinate, or one outside 0 to 1, puts the marker outside; x 1.2 does, and x
            // 1 does not. A null RATIO or one below 1 means no usable size.
            marker.outside = xNull || yNull || x < 0 || x > 1 || y < 0 || y > 1;
            marker.noSize = st.isNull(3) || st.integer(3) < 1;
            // The texts are kept only when flagged, so an unflagged marker has null x, y and
            // ratio.
            if (marker.outside) {
                marker.x = textOrNull(st, 1);
                marker.y = textOrNull(st, 2);
            }
            if (marker.noSize)
                marker.ratio = textOrNull(st, 3);
            rows.markers.append(marker);
        }
    }
    {
        FbStatement st(transaction, QStringLiteral("select AKTION, BOLT, STEP, VAR1, VAR2 from AKTION order by AKTION"));
        st.execute();
        while (st.fetch())
            rows.actions.append(
                {st.integer(0), optionalInt(st, 1), optionalInt(st, 2), optionalInt(st, 3), optionalInt(st, 4)});
    }
    {
        FbStatement st(transaction, QStringLiteral("select ABLAUF, AKTION from ABLAUF order by ABLAUF, AKTION"));
        st.execute();
        while (st.fetch())
            rows.steps.append({optionalInt(st, 0), optionalInt(st, 1)});
    }
    {
        FbStatement st(transaction, QStringLiteral("select VAR1, NAME, T, T_MIN, T_MAX, A, A_MIN, A_MAX from AKTION_01"));
        st.execute();
        while (st.fetch())
            rows.operations.append({st.integer(0), st.text(1), st.value(2), st.value(3), st.value(4), st.value(5),
                                    st.value(6), st.value(7)});
    }
    {
        FbStatement st(transaction, QStringLiteral("select VAR2, SEQ, TOOL from AKTION_02 order by VAR2, SEQ"));
        st.execute();
        while (st.fetch())
            rows.toolRows.append({st.integer(0), optionalInt(st, 1), optionalInt(st, 2)});
    }
    return rows;
}

// Only the blank U+0020 is removed, unlike QString::trimmed. For example, "  ab " becomes "ab". A
// text with nothing to cut is returned as it is.
QString StationRows::trimmed(const QString& text)
{
    if (text.isNull())
        return text;
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}
