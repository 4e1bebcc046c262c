#include "sequence/StepCommands.h"

#include "sequence/OperationNumber.h"
#include "sequence/SequenceHost.h"
#include "sequence/StepNumber.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <algorithm>
#include <functional>

int StepCommands::commonStage(const tStaffel& column)
{
    const int focused = column.focusedRecord();
    if (focused < 0)
        return Stage::Any;
    const int stage = column.record(focused).stage;
    for (int record : column.selectedRecords()) {
        if (column.record(record).stage != stage)
            return Stage::Any;
    }
    return stage;
}

bool StepCommands::addOperation(tStaffel& column, int operation)
{
    OperationNumber::checked(operation);
    if (operation == 0)
        return false;
    const int focused = column.focusedRecord();
    if (focused < 0)
        return false;
    const QList<int> selected = column.selectedRecords();
    if (selected.size() < 2) {
        column.setOperation(focused, operation);
    } else {
        for (int record : selected)
            column.setOperation(record, operation);
    }
    column.owner().host().RedrawMarkers();
    return true;
}

void StepCommands::addStage(tStaffel& column, int stage)
{
    const QList<int> selected = column.selectedRecords();
    if (selected.isEmpty())
        return;
    tTighteningFrame& frame = column.owner();
    // Rows are only appended and renumbered below, so record indices stay valid; the
    // bolts are read before any of it.
    QList<int> bolts;
    for (int record : selected)
        bolts.append(column.record(record).bolt);
    // Each bolt's row is added after the highest step and may raise the steps once more:
    // refused before anything changes when the numbers would pass their top.
    if (!frame.canAddSteps(2 * int(bolts.size())))
        throw StepNumberError();
    int target = stage == Stage::PreTorque ? column.record(selected.first()).step
                                           : column.record(selected.last()).step + 1;
    for (int bolt : std::as_const(bolts)) {
        if (frame.AddStep(bolt, stage) < 0)
            continue;
        // AddStep answers the parallel column's row when there is one: the step to place
        // is the one in this column.
        const int record = column.findRecord(bolt, stage);
        if (record < 0)
            continue;
        const int step = column.record(record).step;
        if (!column.hasPartner(record)) {
            if (step < target)
                --target;
            column.MoveStep(record, target);
        } else {
            column.raiseStepsFrom(target);
            column.setStepNumber(record, target); // it leaves its group
        }
        ++target;
    }
    frame.host().RedrawMarkers();
}

int StepCommands::deleteSelected(tStaffel& column)
{
    QList<int> doomed;
    for (int record : column.selectedRecords()) {
        if (column.record(record).stage != Stage::FinalTorque)
            doomed.append(record);
    }
    // From the last record back, so the record indices still to come stay valid; the
    // steps close up the same whichever row goes first.
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    for (int record : std::as_const(doomed)) {
        const int step = column.record(record).step;
        const bool grouped = column.hasPartner(record);
        column.remove(record);
        if (!grouped)
            column.lowerStepsAbove(step);
    }
    tTighteningFrame& frame = column.owner();
    frame.setHeight(tTighteningFrame::heightFor(frame.left().recordCount()));
    frame.host().RedrawMarkers();
    return int(doomed.size());
}

int StepCommands::dropStep(tStaffel& column, int dragged, int target)
{
    if (dragged == target)
        return -1;
    if (column.record(dragged).step == column.record(target).step) {
        column.swapContents(dragged, target);
        return target;
    }
    column.MoveStep(dragged, column.record(target).step);
    return dragged;
}
