/*
 * Catalog commands that remove, check and link entries and manage the recycle bin, each acting on
 * the session's database. The current level is the first element of partsLevels, or 0 when there
 * is none. The link commands go through linkFirstHere(), which reloads the level after a link that
 * succeeded. Each command then refreshes the lists it touched and returns a CatalogOutcome that
 * holds whether anything changed and the engine's message.
 */
#include "catalog/CatalogClipboard.h"

#include "catalog/CatalogRemoval.h"
#include "pictures/ThumbnailCache.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"
#include "base/Translation.h"

#include <QList>

namespace CatalogCommands {

namespace {

int currentLevel(const TDBModule& db)
{
    // The first element of partsLevels is the current level; with none, level 0 is used.
    return db.partsLevels.empty() ? 0 : db.partsLevels.front().part;
}

} // namespace

void RemoveFromGroup(TDBModule& db, int root, int part, bool cascade)
{
    ::RemoveFromGroup(db, root, part, cascade);
    // After a cascading removal with root -1, the same call DeleteFromRecycleBin makes, the cached
    // thumbnail is dropped once the entry no longer exists.
    if (root == -1 && cascade && !EntryExists(db, part))
        db.thumbnailCache().remove(part);
}

bool EntryExists(TDBModule& db, int part)
{
    Q_UNUSED(db) // the statement pool runs on the session's transaction
    if (part == 0)
        return false;
    try {
        txQuery q(QString::asprintf("select 1 from PART where PART = %d", part));
        return !q.eof();
    } catch (const FbError&) {
        return false;
    }
}

bool LevelListsEntry(TDBModule& db, int part)
{
    RowSet& level = db.qryPart();
    // An open level is searched in memory; otherwise SEQPART is asked for the current level.
    if (level.isOpen()) {
        const int column = level.columnIndex(QStringLiteral("PART"));
        for (int row = 0; row < level.rowCount(); ++row)
            if (level.valueAt(row, column).toInt() == part)
                return true;
        return false;
    }
    try {
        txQuery q(QString::asprintf("select 1 from SEQPART where ROOT = %d and PART = %d", currentLevel(db), part));
        return !q.eof();
    } catch (const FbError&) {
        return false;
    }
}

namespace {

// Links `part` first into the current level and reloads the level; on failure the
// engine's text followed by `tag`.
CatalogOutcome linkFirstHere(TDBModule& db, int part, const QString& tag)
{
    CatalogOutcome outcome;
    try {
        // On a throw the level is not reloaded and changed stays false; the message is the
        // engine's text followed by the tag.
        db.LinkPart(currentLevel(db), part, 0);
        outcome.changed = true;
    } catch (const FbError& error) {
        outcome.message = error.text() + tag;
        return outcome;
    }
    db.OpenCurrentLevel();
    return outcome;
}

} // namespace

CatalogOutcome AddReference(TDBModule& db, int part)
{
    if (part == 0)
        return CatalogOutcome();
    // An entry the current level already lists is refused with a message and nothing is linked.
    if (LevelListsEntry(db, part)) {
        CatalogOutcome outcome;
        outcome.message = _("group/part already exists!");
        return outcome;
    }
    CatalogOutcome outcome = linkFirstHere(db, part, QString());
    // The sibling order is read again only after a link that succeeded.
    if (outcome.changed)
        db.RefreshSeqParts();
    return outcome;
}

CatalogOutcome LinkCopy(TDBModule& db, int copy)
{
    if (copy == 0)
        return CatalogOutcome();
    CatalogOutcome outcome = linkFirstHere(db, copy, QStringLiteral("-8-"));
    if (outcome.changed) {
        // Unlike AddReference(), a linked copy also marks the database modified.
        db.setDatabaseModified();
        db.RefreshSeqParts();
    }
    return outcome;
}

CatalogOutcome RestoreFromRecycleBin(TDBModule& db, int part)
{
    if (part == 0)
        return CatalogOutcome();
    CatalogOutcome outcome = linkFirstHere(db, part, QStringLiteral("-6-"));
    if (outcome.changed) {
        db.RefreshRecycleBin();
        db.RefreshSeqParts(); // the siblings moved down
    }
    return outcome;
}

CatalogOutcome DeleteFromRecycleBin(TDBModule& db, int part)
{
    CatalogOutcome outcome;
    if (part == 0)
        return outcome;
    try {
        // The namespaced call is used so that the thumbnail is dropped too. The bin is refreshed
        // whether or not this succeeded.
        CatalogCommands::RemoveFromGroup(db, -1, part, true);
        outcome.changed = true;
    } catch (const FbError& error) {
        outcome.message = error.text();
    }
    db.RefreshRecycleBin();
    return outcome;
}

CatalogOutcome EmptyRecycleBin(TDBModule& db)
{
    CatalogOutcome outcome;
    RowSet& bin = db.qryPartGarbage();
    QList<int> parts;
    // All rows are fetched and their parts collected before any removal, so the removals cannot
    // change the list being walked.
    if (bin.isOpen()) {
        bin.fetchAll();
        const int column = bin.columnIndex(QStringLiteral("PART"));
        for (int row = 0; row < bin.rowCount(); ++row)
            parts.append(bin.valueAt(row, column).toInt());
    }
    for (int part : parts) {
        try {
            // An earlier deletion may have taken this entry with it.
            if (!EntryExists(db, part))
                continue;
            CatalogCommands::RemoveFromGroup(db, -1, part, true);
            outcome.changed = true;
        } catch (const FbError& error) {
            outcome.message = error.text();
            // The first error stops the loop and its text is returned; removals done before it
            // still count as changes.
            break;
        }
    }
    db.RefreshRecycleBin();
    return outcome;
}

} // namespace CatalogCommands
