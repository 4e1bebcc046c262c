/*
 * Exercises the commands that reference, restore, delete and copy catalog entries, plus the
 * clipboard holder itself. SetUp builds one small catalog through the CatalogTest helpers, makes
 * the top level current and refreshes the recycle bin and sequence sets, so each command starts
 * from the same state. Results are judged by the outcome's changed flag and message, and by
 * counting PART and SEQPART rows with plain SQL. In this data an entry with no SEQPART row naming
 * it as PART is what appears in the recycle bin (6, 7 and 8).
 */
#include "CatalogFixture.h"

#include "catalog/CatalogClipboard.h"
#include "pictures/ThumbnailCache.h"
#include "firebird/FbError.h"

// Catalog: group 1 "Motor" (members 2 "Welle", 3 "Lager"), job 4 "Deckel" at the top,
// group 5 "Block" inside 1; recycle bin: 7 "Halter alt" (job), 8 "Baugruppe alt" (group
// holding 9 "Stift", listed nowhere else) and 6 "Schraube" (job).
class ClipboardCommandsTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        // The trailing 0 is passed for 1, 5 and 8, the entries the class comment calls groups; the
        // others use the helper's default.
        addPart(1, QStringLiteral("Motor"), 0);
        addPart(2, QStringLiteral("Welle"));
        addPart(3, QStringLiteral("Lager"));
        addPart(4, QStringLiteral("Deckel"));
        addPart(5, QStringLiteral("Block"), 0);
        addPart(6, QStringLiteral("Schraube"));
        addPart(7, QStringLiteral("Halter alt"));
        addPart(8, QStringLiteral("Baugruppe alt"), 0);
        addPart(9, QStringLiteral("Stift"));
        // Naming 7, 8 and 6 'a', 'b' and 'c' gives a bin order (7, 8, 6) that differs from id
        // order, so the sort test can tell the two apart.
        exec(QStringLiteral("update PART set NAME = 'c' where PART = 6"));
        exec(QStringLiteral("update PART set NAME = 'a' where PART = 7"));
        exec(QStringLiteral("update PART set NAME = 'b' where PART = 8"));
        // Root 0 is the top level. 6, 7 and 8 get no link as a member, which puts them in the bin;
        // 9 is linked only from inside 8.
        addLink(0, 1, 1, 1);
        addLink(0, 4, 2, 1);
        addLink(1, 2, 1);
        addLink(1, 3, 2);
        addLink(1, 5, 3);
        addLink(8, 9, 1);
        enter(0);
        // Both sets are read again after the direct SQL inserts, so the recycle bin and the
        // sequence set match the links just written.
        ASSERT_TRUE(db->RefreshRecycleBin());
        ASSERT_TRUE(db->RefreshSeqParts());
    }

    // The front of partsLevels is the current level, so pushing to the front enters the group;
    // OpenCurrentLevel then reads qryPart for it.
    void enter(int group)
    {
        db->partsLevels.push_front({group, QStringLiteral("level")});
        db->OpenCurrentLevel();
    }

    QStringList level(int root)
    {
        // Each row comes back as "PART|SEQ", e.g. "2|1" for Welle at position 1 of group 1.
        return rows(QStringLiteral("select PART, SEQ from SEQPART where ROOT = ? order by SEQ"), {root});
    }

    QList<int> recycleBin()
    {
        // Reads qryPartGarbage as it stands, without refreshing it, and keeps its row order so
        // tests also compare the sort.
        QList<int> parts;
        RowSet& bin = db->qryPartGarbage();
        for (int row = 0; row < bin.rowCount(); ++row)
            parts << bin.valueAt(row, QStringLiteral("PART")).toInt();
        return parts;
    }
};

TEST_F(ClipboardCommandsTest, RecycleBinIsSortedByPictureName)
{
    // Sorted by NAME: 7 'a', 8 'b', 6 'c'.
    EXPECT_EQ(recycleBin(), (QList<int>{7, 8, 6}));
}

TEST_F(ClipboardCommandsTest, AddReferenceListsTheSameEntryOnceMorePerLevel)
{
    // Job 2 is in group 1; referencing it at the top gives it a second listing.
    CatalogOutcome outcome = CatalogCommands::AddReference(*db, 2);
    EXPECT_TRUE(outcome.changed);
    EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
    // Part 2 is now listed twice (in group 1 and at the top), and CountParents agrees, but no PART
    // row was added.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SEQPART where PART = 2")), 2);
    EXPECT_EQ(db->CountParents(2), 2);
    EXPECT_TRUE(db->LocatePart(2)) << "the level was read again";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), 9) << "no new entry";

    // A second time at the same level: refused, nothing added.
    outcome = CatalogCommands::AddReference(*db, 2);
    // Same level, same part: refused with a message and no third listing.
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.message, QStringLiteral("group/part already exists!"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SEQPART where PART = 2")), 2);

    // Cutting one listing leaves the other and the recycle bin untouched.
    CatalogCommands::RemoveFromGroup(*db, 0, 2, false);
    // RemoveFromGroup is not relied on to refresh the bin, so the test refreshes it before
    // reading.
    db->RefreshRecycleBin();
    // Group 1 still lists part 2 at position 1, and since one listing remains, 2 does not enter
    // the bin.
    EXPECT_EQ(level(1).first(), QStringLiteral("2|1"));
    EXPECT_FALSE(recycleBin().contains(2));
}

TEST_F(ClipboardCommandsTest, AGroupCannotBeReferencedInsideItselfOrItsDescendants)
{
    // 1 is the group itself and 5 is a group inside it; both must be refused.
    for (int into : {1, 5}) {
        // Clearing first makes the path exactly top level then the target on each pass, instead of
        // stacking levels from the previous pass.
        db->partsLevels.clear();
        enter(0);
        enter(into);
        const CatalogOutcome outcome = CatalogCommands::AddReference(*db, 1);
        EXPECT_FALSE(outcome.changed);
        EXPECT_EQ(outcome.message, QStringLiteral("Recursive definition is not allowed!")) << into;
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SEQPART where PART = 1")), 1);
}

TEST_F(ClipboardCommandsTest, RestoreListsTheEntryAtTheCurrentLevelWithItsIdAndContent)
{
    enter(1);
    const CatalogOutcome outcome = CatalogCommands::RestoreFromRecycleBin(*db, 7);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SEQPART where ROOT = 1 and PART = 7")), 1);
    // Group 1 now shows Welle, Lager, Block and the restored 7: four rows, so the current level
    // was read again.
    EXPECT_EQ(db->qryPart().recordCount(), 4);
    // 7 has left the bin; 8 and 6 keep their name order.
    EXPECT_EQ(recycleBin(), (QList<int>{8, 6}));
}

TEST_F(ClipboardCommandsTest, RestoreFailureCarriesItsTag)
{
    enter(1);
    // Group 1 put back inside itself: refused by the linking rule.
    exec(QStringLiteral("delete from SEQPART where PART = 1"));
    // Part 1 now has no listing, so it can be restored, but the current level is group 1 itself.
    const CatalogOutcome outcome = CatalogCommands::RestoreFromRecycleBin(*db, 1);
    EXPECT_FALSE(outcome.changed);
    // The refusal text carries "-6-" as this command's tag.
    EXPECT_EQ(outcome.message, QStringLiteral("Recursive definition is not allowed!-6-"));
}

TEST_F(ClipboardCommandsTest, DeleteRemovesTheEntryForGoodWithoutTouchingOthers)
{
    // A cached picture for 7, so the test can show that deleting the entry also drops it from the
    // thumbnail cache.
    db->thumbnailCache().setPicture(7, QImage(8, 6, QImage::Format_RGB32));
    const CatalogOutcome outcome = CatalogCommands::DeleteFromRecycleBin(*db, 7);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART where PART = 7")), 0);
    EXPECT_FALSE(db->thumbnailCache().contains(7));
    EXPECT_EQ(recycleBin(), (QList<int>{8, 6}));
    // Only the PART row of 7 went: 9 rows become 8.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), 8);
}

TEST_F(ClipboardCommandsTest, EmptyingDeletesEveryEntryAndTheMembersListedNowhereElse)
{
    // 9 is listed only in the deleted group 8; 3 is listed in 1 as well and stays.
    addLink(8, 3, 2);
    // Here 3 is linked both in 1 and in the binned group 8.
    const CatalogOutcome outcome = CatalogCommands::EmptyRecycleBin(*db);
    EXPECT_TRUE(outcome.changed);
    EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
    EXPECT_TRUE(recycleBin().isEmpty());
    // 6, 7 and 8 go with the bin, 9 goes because its only listing was in 8, and 3 stays because
    // group 1 still lists it.
    EXPECT_EQ(column(QStringLiteral("select PART from PART order by PART")),
              (QVariantList{1, 2, 3, 4, 5}));
    // Group 1's listing is unchanged by the emptying.
    EXPECT_EQ(level(1), (QStringList{QStringLiteral("2|1"), QStringLiteral("3|2"), QStringLiteral("5|3")}));
}

TEST_F(ClipboardCommandsTest, EmptyingAnEmptyRecycleBinDoesNothing)
{
    CatalogCommands::EmptyRecycleBin(*db);
    // The first call removed 6, 7, 8 and 9; the second finds nothing and reports no change,
    // leaving 5 entries.
    const CatalogOutcome outcome = CatalogCommands::EmptyRecycleBin(*db);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), 5);
}

TEST_F(ClipboardCommandsTest, ACopyIsListedAtTheCurrentLevel)
{
    enter(1);
    // Job 6 from the bin is linked into group 1, the current level.
    const CatalogOutcome outcome = CatalogCommands::LinkCopy(*db, 6);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SEQPART where ROOT = 1 and PART = 6")), 1);
    // The copy also marks the database as modified.
    EXPECT_TRUE(db->databaseModified());
    // Linking a group into its own descendant fails with the copy's tag.
    db->partsLevels.clear();
    // Only group 5 is on the stack, and it lies inside group 1.
    enter(5);
    // Refused by the same recursion rule, with the tag "-8-" instead of the "-6-" used by restore.
    EXPECT_EQ(CatalogCommands::LinkCopy(*db, 1).message, QStringLiteral("Recursive definition is not allowed!-8-"));
}

TEST_F(ClipboardCommandsTest, ClipboardHoldsOneEntry)
{
    CatalogClipboard clipboard;
    EXPECT_TRUE(clipboard.isEmpty());
    clipboard.part = 4;
    clipboard.isJob = 1;
    // holds only matches the stored part id, so 0 is not held after storing 4.
    EXPECT_TRUE(clipboard.holds(4));
    EXPECT_FALSE(clipboard.holds(0));
    clipboard.clear();
    EXPECT_FALSE(clipboard.holds(4));
    // EntryExists asks the database, not the clipboard: 4 exists even after the clipboard was
    // cleared, and 77 was never created.
    EXPECT_TRUE(CatalogCommands::EntryExists(*db, 4));
    EXPECT_FALSE(CatalogCommands::EntryExists(*db, 77));
}
