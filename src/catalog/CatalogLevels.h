#pragma once

#include "station/GroupLevel.h"

// Keeps the levels of a navigation stack that the catalog still holds: from the top down,
// a level whose group is no longer listed in the level above it goes, with every level
// below it (the stack then shows the deepest level that still exists). Used after the
// database went back or forward by an undo or redo.
void KeepExistingLevels(GroupLevels& levels);
