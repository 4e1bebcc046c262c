#pragma once

#include <QList>
#include <QString>

class FbTransaction;

// The station check: every job through the checks of its save (JobChecks, on the stored
// rows), and the station-wide checks: jobs without steps, operations without a tool, tools
// whose kind needs a program and that have none, markers outside the picture, barcode masks
// of different families that overlap, families without a model, entries without a picture
// and rows that point at nothing (StationFindings). Reads every table once, in the given
// transaction; writes nothing. Throws FbError.
class StationCheck
{
public:
    enum class Kind
    {
        JobRefused,          // what the job editor's save would refuse
        JobWithoutSteps,
        OperationWithoutTool,
        ToolWithoutProgram,
        Marker,
        MaskOverlap,
        FamilyWithoutModel,
        EntryWithoutPicture,
        PointsAtNothing,
        Other
    };
    static constexpr int kindCount = 10;

    // One finding and the place it is about (0 / -1 where it has none).
    struct Item
    {
        Kind kind = Kind::Other;
        QString text;
        int part = 0;          // the job (or entry)
        int bolt = 0;
        int operationRow = -1; // the row in the job editor's operations grid
        int family = 0;
        int tool = 0;
    };

    // The findings, grouped by kind in the order of Kind, each kind in the order of its rows.
    static QList<Item> run(FbTransaction& transaction);
    // The title of a kind, translated.
    static QString kindTitle(Kind kind);
    // The findings as text, a heading per kind with its count, a line per finding;
    // "no findings" when there are none.
    static QString report(const QList<Item>& items);
};
