#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class FbTransaction;

// The rows of a station's catalog and jobs that its checks look at, each table read once
// with one statement (PART, SEQPART, BOLT, BOLTS_POSITION, AKTION, ABLAUF, AKTION_01,
// AKTION_02), so that every check runs on them in memory instead of asking the engine once
// per check. A null column is an empty optional (or a null QVariant / QString). Throws
// FbError.
struct StationRows
{
    struct Entry // PART, by PART
    {
        int part = 0;
        QString shortName; // SHORT as stored (null: SQL null)
        QVariant node;
        bool hasPicture = false;
    };
    struct Listing // SEQPART
    {
        int part = 0;
        int root = 0;
    };
    struct Bolt // BOLT, by PART, SEQ, BOLT (nulls first)
    {
        int bolt = 0;
        QString name; // null: SQL null
        std::optional<int> part;
        QVariant seq;
    };
    struct Marker // BOLTS_POSITION, by BOLT
    {
        int bolt = 0;
        // As the engine's values are shown (null: SQL null); set only where they tell a
        // marker outside the picture or without a usable size.
        QString x, y, ratio;
        bool outside = false;
        bool noSize = false;
    };
    struct Action // AKTION, by AKTION
    {
        int action = 0;
        std::optional<int> bolt, step, operation, toolRows; // BOLT, STEP, VAR1, VAR2
    };
    struct Step // ABLAUF, by ABLAUF, AKTION (nulls first)
    {
        std::optional<int> number, action;
    };
    struct Operation // AKTION_01
    {
        int operation = 0; // VAR1
        QString name;
        QVariant t, tMin, tMax, a, aMin, aMax;
    };
    struct ToolRow // AKTION_02, by VAR2, SEQ (nulls first)
    {
        int toolRows = 0; // VAR2
        std::optional<int> seq, tool;
    };

    QList<Entry> entries;
    QList<Listing> listings;
    QList<Bolt> bolts;
    QList<Marker> markers;
    QList<Action> actions;
    QList<Step> steps;
    QList<Operation> operations;
    QList<ToolRow> toolRows;

    static StationRows read(FbTransaction& transaction);

    // A text as the engine's TRIM gives it: blanks taken off both ends (nothing else); a
    // null stays null.
    static QString trimmed(const QString& text);
};
