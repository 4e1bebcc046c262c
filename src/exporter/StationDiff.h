#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What changed between two descriptions of a station (StationDescription, as the export
// packages hold them): jobs added, removed or changed (their bolts, steps, targets, tool rows,
// descriptions, properties and sequence), families with their models, members and barcode
// masks, tool types, tools and their programs. One line per change, each naming the path to
// what changed and the value before and after:
//   job "Abdeckplatte" (1012) / operation "M6 final" (3) / torque / target: 10 -> 12
// Rows are matched by their key (a job by its entry, a bolt by its id, a step by its stage, a
// tool row by its role ...), never by the numbers a save gives anew (action ids).
namespace StationDiff {

// The words of the lines: the plain ones, which the export's log and the import program write
// (and which other programs may read), or the program's language for a planner reading them.
enum class Wording { Plain, Translated };

QStringList between(const QJsonObject& before, const QJsonObject& after, Wording wording = Wording::Plain);

// The lines as one text, with a heading that names both sides; "no changes" when there are none.
QString text(const QStringList& lines, const QString& beforeName, const QString& afterName,
             Wording wording = Wording::Plain);

} // namespace StationDiff
