#pragma once

#include "sequence/SequenceStep.h"

#include <QList>
#include <QSet>
#include <QVector>

// Renumbering a sequence column by the order in which the planner clicks the bolts.
//
// The final-torque steps take the order of the clicks: the step of the first clicked bolt
// comes first among them, and so on; final-torque steps whose bolts were not clicked follow
// the clicked ones in their old order. A step shared by several rows (a group) moves as a
// whole, placed by the first of its bolts clicked. Pre-torque and check-torque steps move
// with their bolt:
// - a single pre-torque step directly before its bolt's final-torque step (and not part of
//   a run of pre-torque steps) stays directly before it, a check-torque step directly
//   after its bolt's final-torque step (not part of a run of check-torque steps) stays
//   directly after it;
// - the other pre-torque and check-torque steps keep their places in the sequence, but
//   within each run of such steps of one stage they take the new order of their bolts
//   (a block of pre-torque steps before the final-torque steps is tightened in the new
//   order too). Steps of bolts that have no final-torque step stay where they are.
// The result numbers the steps from 1 without gaps, in the new order.
namespace ClickOrder {

// The new step number of every row (record order) of `rows` after the clicks. Clicks on a
// bolt without a final-torque step, or on a bolt whose final-torque step has already been
// placed (twice, or a partner of a group), are ignored.
QVector<int> renumbered(const QVector<SequenceStep>& rows, const QList<int>& clickedBolts);

// Whether a click on `bolt` after `clickedBolts` places a final-torque step.
bool placesStep(const QVector<SequenceStep>& rows, const QList<int>& clickedBolts, int bolt);

// How many final-torque steps (groups counting once) the rows have, and how many of them
// the clicks have placed.
int finalSteps(const QVector<SequenceStep>& rows);
int placedSteps(const QVector<SequenceStep>& rows, const QList<int>& clickedBolts);
// The bolts whose final-torque step the clicks have placed (partners of a group too).
QSet<int> placedBolts(const QVector<SequenceStep>& rows, const QList<int>& clickedBolts);

} // namespace ClickOrder
