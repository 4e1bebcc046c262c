#pragma once

#include <QList>
#include <QPointF>
#include <QString>

class FbTransaction;

// The order in which n bolts around a part are tightened: crosswise, each bolt followed by
// the one opposite (0-based indexes, every index once).
QList<int> crossOrder(int n);

// Writes the tightening job of the demo job with picture name `picture` (PART.NAME) into
// `transaction`: one task per hole (named S1..Sn, SEQ 1..n, marker on the hole: `holes` are
// fractions of the picture, RATIO 20) with its task property, the job's operations
// (AKTION_01) and their tool rows (AKTION_02: SEQ 1 the tightening tool and program, SEQ 2
// the rework tool), one action per task and stage (pre-torque, final torque, check torque,
// as the job's plan says) with VAR2 = VAR1, and one ABLAUF entry per action numbering the
// job's sequence 1..m: all pre-torque steps crosswise, then the final ones, then the checks.
// Returns the number of tasks written (0 for a job without a plan). Throws FbError.
int writeDemoJob(FbTransaction& transaction, int part, const QString& picture, const QList<QPointF>& holes);
