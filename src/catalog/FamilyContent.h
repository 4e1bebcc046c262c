#pragma once

#include <QString>
#include <QVector>

class TDBModule;

// One direct member of a group in a family's content.
struct FamilyMember
{
    int part = 0;
    QString name;
    bool isJob = true; // NODE 1 or empty
    int number = 0;    // running number, for display
};

// One content row of a family (a PARTGROUP row with its entry), groups with their members.
struct FamilyContentRow
{
    int part = 0;
    int seq = 0;
    QString name;
    bool isJob = true;
    int number = 0;
    QVector<FamilyMember> members;
};

// Reading and changing a family's content (PARTGROUP through the data set qryFamGroup).
namespace FamilyContent {

// One counter over the rows in order: each row takes the next number, the members of a
// group the numbers after it (job A, group G with x and y, job B: 1, 2, 3, 4, 5).
void Number(QVector<FamilyContentRow>& rows);

// Opens the family's content and reads every group's direct members. A group without any
// member is taken out of the family (and the content read again). Errors are shown and
// the next row is read. Family 0 gives nothing.
QVector<FamilyContentRow> Read(TDBModule& db, int family);

enum class AddResult { Added, NoFamily, NameMissing, AlreadyThere, Failed };

// Appends the entry to the end of the family's content (highest SEQ + 1) through the open
// content data set. `position` receives the new SEQ, `error` the database's text when the
// row could not be posted (the pending row is cancelled then).
AddResult Add(TDBModule& db, int family, int part, const QString& name, int* position = nullptr,
              QString* error = nullptr);

// Deletes every content row of the open content data set, first to last.
bool Clear(TDBModule& db, QString* error = nullptr);

} // namespace FamilyContent
