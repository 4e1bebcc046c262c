#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class FbTransaction;

// Where the station's number generators stand. Generators do not go back with a rollback:
// a command that is undone and run again would draw new numbers, and a later command that
// names its rows by number would miss them. A redo therefore sets the generators back to
// where the command found them the first time, so that it draws the same numbers again,
// and afterwards forward to where they stood before the redo (never lower: a number once
// handed out is not handed out to anybody else). The primary keys of the tables the
// numbers go into refuse a number that another row holds meanwhile.
namespace GeneratorStand {

using Values = QMap<QString, qint64>;

// The program's generators that the open database holds (their names are fixed words of
// the program; which of them exist is asked with bound names). Throws FbError.
QStringList present(FbTransaction& transaction);

// The current values of `names`, read in one statement without drawing. Throws FbError.
Values read(FbTransaction& transaction, const QStringList& names);

// Moves the generator `name` (one of the program's) from `from` to `to`. Throws FbError.
void move(FbTransaction& transaction, const QString& name, qint64 from, qint64 to);

} // namespace GeneratorStand
