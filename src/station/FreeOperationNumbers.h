#pragma once

#include <QSet>

// Operation numbers (AKTION_01.VAR1) end at 32767, where the job model's numbers end, while
// the database's generator GEN_AKTION_01_ID goes on. Once the generator has passed that,
// new operations take the lowest number that is free. Numbers of stored rows never change.
namespace FreeOperationNumbers {

constexpr int highest = 32767;

// The lowest number from 1 to `highest` that no operation (AKTION_01), action (AKTION, VAR1
// and VAR2) or tool row (AKTION_02) uses as the main transaction sees them, and that is not
// in `alsoUsed`; 0 when every one is taken. Throws FbError.
int lowestUnused(const QSet<int>& alsoUsed = {});

// After COPY_PART made job `copy`: the operations it made with numbers above `highest`
// (the generator stood at `generatorBefore` before the copy) take the lowest free numbers,
// with the copy's actions and tool rows. Answers false when no number was free (the copy's
// numbers then stay as they were). Throws FbError.
bool renumberCopiedOperations(int copy, qint64 generatorBefore);

// The generator's current value.
qint64 generatorValue();

} // namespace FreeOperationNumbers
