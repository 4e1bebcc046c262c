#pragma once

#include <QString>

// What opening a database asks of the windows around the session. The main window
// implements it; the session calls it in the order of an open. Errors thrown from the
// steps after the transaction started abort the open like any database error.
class SessionHooks
{
public:
    virtual ~SessionHooks() = default;
    // Both catalog navigation stacks and the picture cache of the image directory are
    // emptied (before connecting).
    virtual void resetNavigation() {}
    // The lookup data sets (tools, tool types, families, models, links, overview) open.
    virtual void openLookupDataSets() {}
    // The root level (PART 0, `caption`) is pushed on both navigation stacks.
    virtual void pushRootLevels(const QString& caption) { Q_UNUSED(caption); }
    // The group list of the root, the current level, the recycle bin and the tools
    // window's family filter are loaded.
    virtual void loadCatalogLists() {}
    // "save changes" and "save as" follow a successful open; a failed open disables them
    // together with "Export changes (local)" and "distribute jobs".
    virtual void setSaveCommandsEnabled(bool enabled) { Q_UNUSED(enabled); }
    virtual void setExportCommandsEnabled(bool enabled) { Q_UNUSED(enabled); }
    // The families changed (a family was posted, deleted or copied): the tools window
    // rebuilds its family filter.
    virtual void rebuildFamilyFilter() {}
    // Changes became pending in the main transaction, or were saved or undone.
    virtual void pendingChangesChanged(bool pending) { Q_UNUSED(pending); }
};
