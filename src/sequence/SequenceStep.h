#pragma once

#include <QByteArray>
#include <QtGlobal>

// Stages of a tightening step, stored in every step row (AKTION.STEP).
namespace Stage {
constexpr int PreTorque = -1;
constexpr int FinalTorque = 0;
constexpr int CheckTorque = 1;
// Not a stage: "every stage" for removals, "no common stage" for a selection.
constexpr int Any = -2;
inline bool isStage(int value) { return value >= PreTorque && value <= CheckTorque; }
} // namespace Stage

// One row of a sequence column: one tightening action of a bolt at one stage.
struct SequenceStep
{
    int step = 0;            // step number; rows with one number form a group
    int n = 0;               // the bolt's number when the row was loaded (0 when not set)
    int bolt = 0;            // BOLT id
    qint16 operation = 0;    // VAR1 of the operation, 0 for none
    int stage = Stage::FinalTorque;
    QByteArray description;  // stored bytes (see StepDescription)
};
