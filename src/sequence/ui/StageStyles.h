#pragma once

#include <QColor>

// The row colours of the stages in the "Task seq." cells, held by the host form.
struct StageStyles
{
    QColor VorAnzugStyle;  // pre-torque
    QColor EndAnzugStyle;  // final torque
    QColor NachAnzugStyle; // check torque

    // The colour of a stage; invalid (no colour) for any other value.
    QColor forStage(int stage) const;
};
