#pragma once

#include <QtGlobal>

// A bolt's place in the saved (left) sequence: the step number of its row per stage (0
// when it has none) and the operation of that row (-1 when there is no row, 0 when the
// row has no operation). The job editor keeps these in its bolt records.
struct BoltSteps
{
    int preStepNo = 0;
    int finalStepNo = 0;
    int checkStepNo = 0;
    qint16 preOperation = -1;
    qint16 finalOperation = -1;
    qint16 checkOperation = -1;
};
