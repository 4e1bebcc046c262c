#pragma once

class TDBModule;

// Takes the listing of `part` out of group `root` through the database procedure DEL_GROUP.
// Afterwards the link (root, part) is gone and the other members of root keep the
// positions 1..n; with root -1 and cascade true (entries of the recycle bin) the entry
// itself is deleted. Throws FbError.
void RemoveFromGroup(TDBModule& db, int root, int part, bool cascade);
