#pragma once

// Layer catalog: the Jobs and Families tabs (ui/) with their rules in core: clipboard,
// removal, entry and family names, family content. Sits on station and pictures.

#include <QString>

class TDBModule;

// The one remembered entry of the Jobs tab, from which references and copies are made at
// the current level. Empty (part 0) after start; opening another database keeps it.
struct CatalogClipboard
{
    int part = 0;
    int isJob = 0; // the entry's NODE when it was remembered

    bool isEmpty() const { return part == 0; }
    bool holds(int entry) const { return part != 0 && part == entry; }
    void clear() { part = 0; isJob = 0; }
};

// What a catalog command did: whether the catalog changed, and the text to show (empty
// when there is nothing to tell).
struct CatalogOutcome
{
    bool changed = false;
    QString message;
};

// The commands on references, copies and the recycle bin that need no window. They work
// on the session's level query (the Jobs tab's current level, the front of partsLevels)
// and the recycle-bin query, and report instead of showing.
namespace CatalogCommands {

// RemoveFromGroup (DEL_GROUP); an entry deleted for good also leaves the picture cache.
// Throws FbError.
void RemoveFromGroup(TDBModule& db, int root, int part, bool cascade);

// Whether a PART row with this id exists (false on a database error).
bool EntryExists(TDBModule& db, int part);

// Whether the current level lists the entry.
bool LevelListsEntry(TDBModule& db, int part);

// Lists the entry at the current level (position 0) unless the level lists it already
// ("group/part already exists!"); a refusal of the linking rule or a database error gives
// its text.
CatalogOutcome AddReference(TDBModule& db, int part);

// Lists a new copy at the current level; a failure gives its text followed by "-8-".
CatalogOutcome LinkCopy(TDBModule& db, int copy);

// Lists a recycle-bin entry first at the current level again and reads the level, the
// links and the recycle bin anew; failure: its text and "-6-".
CatalogOutcome RestoreFromRecycleBin(TDBModule& db, int part);

// Deletes a recycle-bin entry for good (no question), then refreshes the recycle bin.
CatalogOutcome DeleteFromRecycleBin(TDBModule& db, int part);

// Deletes every recycle-bin entry for good, in display order (no question), then
// refreshes the recycle bin once.
CatalogOutcome EmptyRecycleBin(TDBModule& db);

} // namespace CatalogCommands
