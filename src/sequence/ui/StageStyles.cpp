/*
 * Maps the three stage values to the form's configured colours, with an invalid colour for
 * anything else.
 */
#include "sequence/ui/StageStyles.h"

#include "sequence/SequenceStep.h"

QColor StageStyles::forStage(int stage) const
{
    switch (stage) {
    case Stage::PreTorque: return VorAnzugStyle;
    case Stage::FinalTorque: return EndAnzugStyle;
    case Stage::CheckTorque: return NachAnzugStyle;
    default: return QColor();
    }
}
