#pragma once

#include <QString>
#include <QStringList>

class TCopyGroupForm;
class TDBModule;
class TNameDialogForm;

// Commands of the Jobs tab on one existing entry that need the name dialog, the copy
// dialog or a file dialog: copying an entry into the current level and replacing a job's
// picture. Messages go through the session's prompt.
class CatalogEntryCommands
{
public:
    CatalogEntryCommands(TDBModule& db, TNameDialogForm& names, TCopyGroupForm& groups);

    // The file dialog's filters of "change image"; the second is preselected.
    static QStringList pictureFilters();

    // Copies `part` (a job through the database, a group through the copy dialog) under a
    // name the user gives, starting from `proposal`, and lists the copy at the current
    // level. Answers the copy's id, or 0 when nothing was created.
    int CopyEntry(int part, const QString& proposal, int isJob);

    // Replaces a job's picture by one made from a file the user picks; its state becomes
    // -1 (bolts may be in the wrong places). A group's picture is the mosaic of its members:
    // nothing happens for a group. Answers whether the picture was replaced (the caller
    // then reads the level again).
    bool ChangeEntryImage(int part);

private:
    bool isJob(int part);

    TDBModule& m_db;
    TNameDialogForm& m_names;
    TCopyGroupForm& m_groups;
};
