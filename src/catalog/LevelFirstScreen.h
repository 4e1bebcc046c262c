#pragma once

class TDBModule;

// Entering a catalog level as the planner sees it: the current level (qryPart) is opened
// with its first `cards` rows read before this returns (through a server at least those
// that carry their card pictures' keys), the rest when the event loop runs next, or as
// soon as anything asks for them. 0 reads every row at once. A failure is shown.
void openCurrentLevelFirst(TDBModule& db, int cards);
