#pragma once

#include <QString>
#include <QStringList>

class FbTransaction;
struct StationRows;

// What is wrong in a station's rows, as far as the rows tell: jobs of the catalog (not of the
// recycle bin) without a tightening step, operations without a tightening tool, rows that point at nothing (bolts, actions, sequence
// steps, tool rows, models, barcode masks, members), markers outside the picture or without a
// usable size, catalog entries of unknown kind, tool names used twice, and a save-stamp table
// without its one row.
// The import program writes each finding into the package's log and description and exports
// all the same: the stations decide nothing from them. Throws FbError.
namespace StationFindings {

// What a finding is about, so that a reader can group them.
enum class Kind
{
    UnknownEntry,
    JobWithoutSteps,
    Marker,           // without marker, outside the picture, without usable size
    PointsAtNothing,  // a row whose owner or target does not exist
    OperationWithoutTool,
    ToolNameTwice,
    StampRows
};

struct Finding
{
    Kind kind = Kind::PointsAtNothing;
    const char* pattern = ""; // the English text with %1, %2 ... for the cells
    QStringList cells;        // the row's values ("empty" for a null)
    // What the finding is in, where the row tells (0 when it does not).
    int part = 0;
    int bolt = 0;
    int family = 0;
    QString text() const { return fill(QString::fromLatin1(pattern), cells); }
    // `pattern` (for example translated) with its cells, in one pass, so that a stored text
    // that holds "%2" stays as it is.
    static QString fill(const QString& pattern, const QStringList& cells);
};

// Every finding, in the order of the checks, each check's findings ordered by its rows.
QList<Finding> findings(FbTransaction& transaction);
// The same on the station's rows read before (the small tables are read here).
QList<Finding> findings(FbTransaction& transaction, const StationRows& rows);

// One line per finding, in the order of the checks, each check's lines ordered by its rows.
QStringList check(FbTransaction& transaction);

} // namespace StationFindings
