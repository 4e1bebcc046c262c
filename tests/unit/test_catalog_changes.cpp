/*
 * Tests the catalog-changing methods of the database fixture: appending parts with their pictures,
 * linking parts into the SEQPART tree, reordering siblings, copying parts and families, and the
 * changed flag and error list. Each test calls a method on db and then reads the tables back with
 * SQL, comparing rows as texts with columns joined by "|". Generators are set beforehand so that
 * new keys are known. Cycle refusal runs as a table of cases over a small fixed tree.
 */
#include "CatalogFixture.h"

#include "pictures/Bmp16.h"
#include "pictures/Placeholders.h"
#include "pictures/ThumbnailCache.h"
#include "firebird/FbError.h"
#include "station/SessionHooks.h"

namespace {

// One-colour 80 × 60 picture that the tests can tell apart by colour.
QImage solid(QColor colour)
{
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST_F(CatalogTest, AppendPartInsertsTheEntryWithItsFirstPicture)
{
    // Placed in the image cache under the name that AppendPart receives as its picture name.
    db->imageCache().insert(QStringLiteral("engine"), solid(Qt::red));
    // With the generator at 100, the three new parts get 101, 102 and 103.
    exec(QStringLiteral("set generator GEN_PART_ID to 100"));
    const int job = db->AppendPart(QStringLiteral("Engine's job"), QStringLiteral("engine"), 1, 0);
    const int group = db->AppendPart(QStringLiteral("Gruppe äöü"), QString(), 0, 0);
    const int missing = db->AppendPart(QStringLiteral("No picture"), QStringLiteral("unknown"), 1, 0);
    EXPECT_EQ(job, 101);
    EXPECT_EQ(group, 102);
    EXPECT_EQ(missing, 103);
    EXPECT_EQ(rows(QStringLiteral("select PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED from PART order by PART")),
              (QStringList{QStringLiteral("101|Engine's job|engine|1|0|1"), QStringLiteral("102|Gruppe äöü||0|0|1"),
                           QStringLiteral("103|No picture|unknown|1|0|1")}));
    const QImage stored = Bmp16::decode(column(QStringLiteral("select THUMBNAIL from PART where PART = 101")).first().toByteArray());
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.pixelColor(10, 10), QColor(Qt::red));
    // A part appended with no picture name stores a thumbnail that is compared with the EMPTYGROUP
    // placeholder by size only.
    const QImage placeholderStored =
        Bmp16::decode(column(QStringLiteral("select THUMBNAIL from PART where PART = 102")).first().toByteArray());
    EXPECT_EQ(placeholderStored.size(), placeholder("EMPTYGROUP").size());
    // A picture name missing from the image cache leaves THUMBNAIL null instead of failing the
    // append.
    EXPECT_TRUE(column(QStringLiteral("select THUMBNAIL from PART where PART = 103")).first().isNull());
    EXPECT_TRUE(db->databaseModified());
    // The picture cache holds a copy: changing the image directory's picture changes nothing.
    db->imageCache()[QStringLiteral("engine")].fill(Qt::blue);
    EXPECT_EQ(db->thumbnailCache().picture(101).pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(CatalogTest, AppendPartLetsTheErrorReachTheCaller)
{
    addPart(5, QStringLiteral("Taken"));
    // Generator at 4 makes the next key 5, which addPart has just used.
    exec(QStringLiteral("set generator GEN_PART_ID to 4")); // the next key is taken
    EXPECT_THROW(db->AppendPart(QStringLiteral("Second"), QString(), 1, 0), FbError);
    // After the error the part data set is back in Browse and no second row exists.
    EXPECT_EQ(db->qryPart().state(), RowSet::State::Browse);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), 1);
}

// Catalog: 1 under root, 2 under 1, 3 under 2; 4 alone at the top.
class LinkPartTest : public CatalogTest
{
protected:
    // Builds the tree from the class comment, then refreshes the link data set so it sees the
    // inserted rows.
    void SetUp() override
    {
        CatalogTest::SetUp();
        for (int p = 1; p <= 4; ++p)
            addPart(p, QStringLiteral("E%1").arg(p), 0);
        addLink(0, 1, 1, 1);
        addLink(1, 2, 1);
        addLink(2, 3, 1);
        addLink(0, 4, 2, 1);
        db->RefreshSeqParts();
    }
    // Children of a root as "PART|SEQ|TYP", in sibling order.
    QStringList children(int root)
    {
        return rows(QStringLiteral("select PART, SEQ, TYP from SEQPART where ROOT = ? order by SEQ"), {root});
    }
};

// One attempt to link part under root, and whether LinkPart must refuse it.
struct CycleCase
{
    int root;
    int part;
    bool refused;
};

// The case as the test list names it.
inline void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << "root " << c.root << ", part " << c.part;
}

class LinkPartCycles : public LinkPartTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(LinkPartCycles, RefusesAnEntryUnderItselfOrItsDescendants)
{
    const CycleCase c = GetParam();
    // Snapshot of all links, so a refused link can be shown to have changed nothing.
    const QStringList before = rows(QStringLiteral("select PART, ROOT, SEQ from SEQPART order by ROOT, PART"));
    if (c.refused) {
        try {
            db->LinkPart(c.root, c.part, 1);
            FAIL() << "no error";
        } catch (const FbError& error) {
            EXPECT_EQ(error.text(), QStringLiteral("Recursive definition is not allowed!"));
        }
        EXPECT_EQ(rows(QStringLiteral("select PART, ROOT, SEQ from SEQPART order by ROOT, PART")), before);
        EXPECT_EQ(db->qrySEQPart().state(), RowSet::State::Browse);
    } else {
        db->LinkPart(c.root, c.part, 1);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from SEQPART where ROOT = ? and PART = ?"), {c.root, c.part}), 1);
    }
}

// Part 1 has 2 and 3 below it (1 → 2 → 3), so 1 under 3, 2 or itself would make a loop. Part 4 has
// no children, so linking it anywhere is allowed.
INSTANTIATE_TEST_SUITE_P(Table, LinkPartCycles, ::testing::Values(
    CycleCase{1, 1, true},  // under itself
    CycleCase{3, 1, true},  // under a grandchild
    CycleCase{2, 1, true},  // under a child
    CycleCase{3, 2, true},
    CycleCase{4, 1, false}, // a reference of a group under another top-level group
    CycleCase{3, 4, false},
    CycleCase{0, 3, false}));

// After 5 at 1 the top holds 5, 1, 4; then 6 at 0 goes first and the rest shift to 2, 3, 4. The
// expected rows show TYP 1 at the top and TYP 0 inside a group.
TEST_F(LinkPartTest, NewLinksTakeTheirPlaceAndTheSiblingsStayNumberedOneToN)
{
    addPart(5, QStringLiteral("E5"));
    addPart(6, QStringLiteral("E6"));
    db->LinkPart(0, 5, 1);     // first at the top
    db->LinkPart(0, 6, 0);     // position 0 = first (as the recycle bin puts entries back)
    EXPECT_EQ(children(0), (QStringList{QStringLiteral("6|1|1"), QStringLiteral("5|2|1"), QStringLiteral("1|3|1"),
                                        QStringLiteral("4|4|1")}));
    db->LinkPart(1, 5, 2); // inside a group: TYP 0, after the one member
    EXPECT_EQ(children(1), (QStringList{QStringLiteral("2|1|0"), QStringLiteral("5|2|0")}));
    EXPECT_TRUE(db->databaseModified());
    EXPECT_TRUE(errors().isEmpty());
}

// The ancestor walk from 2 loops through 1 → 2 → 3 → 1 and must still stop.
TEST_F(CatalogTest, ACycleAlreadyInTheDatabaseEndsTheWalk)
{
    for (int p = 1; p <= 4; ++p)
        addPart(p, QStringLiteral("E%1").arg(p), 0);
    addLink(1, 2, 1);
    addLink(2, 3, 1);
    addLink(3, 1, 1); // 1 -> 2 -> 3 -> 1, made outside the editor
    // 4 is not among the ancestors of 2: linking is allowed and the walk ends.
    db->LinkPart(2, 4, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SEQPART where ROOT = 2 and PART = 4")), 1);
    // 3 is an ancestor of 2 (through the cycle): refused.
    EXPECT_THROW(db->LinkPart(2, 3, 1), FbError);
}

// Parts 2, 5 and 6 sit at 1, 2, 3 under part 1.
TEST_F(LinkPartTest, PostingAChangedSeqRunsChangeSeqAnUnchangedOneDoesNot)
{
    addPart(5, QStringLiteral("E5"));
    addPart(6, QStringLiteral("E6"));
    addLink(1, 5, 2);
    addLink(1, 6, 3);
    db->RefreshSeqParts();
    RowSet& links = db->qrySEQPart();

    // Move 6 to the front: the siblings move down.
    ASSERT_TRUE(db->LocateSeqPart(1, 6));
    // 6 moves from 3 to 1: 2 goes to 2 and 5 to 3.
    links.edit();
    links.setValue(QStringLiteral("SEQ"), 1);
    links.post();
    EXPECT_EQ(children(1), (QStringList{QStringLiteral("6|1|0"), QStringLiteral("2|2|0"), QStringLiteral("5|3|0")}));

    // Posting only TYP: CHANGE_SEQ does not run (a deliberately wrong sibling number stays).
    exec(QStringLiteral("update SEQPART set SEQ = 7 where ROOT = 1 and PART = 5"));
    db->RefreshSeqParts();
    ASSERT_TRUE(db->LocateSeqPart(1, 2));
    links.edit();
    links.setValue(QStringLiteral("TYP"), 1);
    links.post();
    EXPECT_EQ(children(1), (QStringList{QStringLiteral("6|1|0"), QStringLiteral("2|2|1"), QStringLiteral("5|7|0")}));
    EXPECT_TRUE(errors().isEmpty());
}

// Linking a new entry first moves its siblings in the database while the link data set
// still holds their old positions: a later edit of one of them must not write the old
// position back.
TEST_F(LinkPartTest, AnEditOfALinkReadBeforeItsSiblingsMovedKeepsThePositionsOneToN)
{
    addPart(5, QStringLiteral("E5"));
    addPart(6, QStringLiteral("E6"));
    addLink(1, 5, 2);
    db->RefreshSeqParts(); // 2 at 1, 5 at 2
    db->LinkPart(1, 6, 0); // 6 first; 2 and 5 move down behind the data set's back
    ASSERT_EQ(children(1), (QStringList{QStringLiteral("6|1|0"), QStringLiteral("2|2|0"), QStringLiteral("5|3|0")}));
    RowSet& links = db->qrySEQPart();

    // Only the flag changes: the stored position stays.
    ASSERT_TRUE(db->LocateSeqPart(1, 2));
    links.edit();
    links.setValue(QStringLiteral("TYP"), 1);
    links.post();
    EXPECT_EQ(children(1), (QStringList{QStringLiteral("6|1|0"), QStringLiteral("2|2|1"), QStringLiteral("5|3|0")}));
    EXPECT_EQ(links.value(QStringLiteral("SEQ")).toInt(), 2);

    // A new position is compared with the stored one: equal to it, nothing moves ...
    ASSERT_TRUE(db->LocateSeqPart(1, 5)); // read as 2, stored as 3
    links.edit();
    links.setValue(QStringLiteral("SEQ"), 3);
    links.post();
    EXPECT_EQ(children(1), (QStringList{QStringLiteral("6|1|0"), QStringLiteral("2|2|1"), QStringLiteral("5|3|0")}));
    // ... otherwise the siblings make room.
    ASSERT_TRUE(db->LocateSeqPart(1, 6)); // read as 0 (posted "first"), stored as 1
    links.edit();
    // 6 moves from stored 1 to 3: 2 and 5 move up to 1 and 2.
    links.setValue(QStringLiteral("SEQ"), 3);
    links.post();
    EXPECT_EQ(children(1), (QStringList{QStringLiteral("2|1|1"), QStringLiteral("5|2|0"), QStringLiteral("6|3|0")}));
    EXPECT_TRUE(errors().isEmpty());
}

// CHANGE_SEQ is replaced by a procedure that always raises E_NO. LinkPart records its message once
// in errors(), and the link is still stored at 2.
TEST_F(LinkPartTest, AFailingChangeSeqIsShownAndThePostGoesOn)
{
    addPart(5, QStringLiteral("E5"));
    exec(QStringLiteral("create exception E_NO 'no reordering today'"));
    db->SaveChanges(); // DDL is usable after a commit
    exec(QStringLiteral("create or alter procedure CHANGE_SEQ (ROOT integer, PART integer, NEW_SEQ integer) "
                        "as begin exception E_NO; end"));
    db->SaveChanges();
    db->LinkPart(1, 5, 2);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().contains(QStringLiteral("no reordering today")));
    EXPECT_EQ(children(1), (QStringList{QStringLiteral("2|1|0"), QStringLiteral("5|2|0")}));
}

// The copy must get the BOLT and BOLTS_POSITION rows and a thumbnail cache entry under its new
// key.
TEST_F(CatalogTest, CopyPartCopiesTheRowsAndThePicture)
{
    addPart(7, QStringLiteral("Source"));
    exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (70, 'B1', 7, 1, 0)"));
    exec(QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (70, 0.25, 0.5, 20)"));
    db->thumbnailCache().setPicture(7, solid(Qt::green));
    ASSERT_TRUE(db->StoreThumbnail(7, 0));
    // With the generator at 50, the copy gets 51.
    exec(QStringLiteral("set generator GEN_PART_ID to 50"));

    const int copy = db->CopyPart(7, QStringLiteral("Kopie 'A'"));
    EXPECT_EQ(copy, 51);
    EXPECT_EQ(rows(QStringLiteral("select SHORT, NODE from PART where PART = 51")), QStringList{QStringLiteral("Kopie 'A'|1")});
    EXPECT_EQ(rows(QStringLiteral("select B.NAME, P.POS_X, P.RATIO from BOLT B join BOLTS_POSITION P on P.BOLT = B.BOLT "
                                  "where B.PART = 51")),
              QStringList{QStringLiteral("B1|0.25|20")});
    EXPECT_TRUE(db->thumbnailCache().contains(51));
    EXPECT_EQ(db->thumbnailCache().picture(51).pixelColor(3, 3), QColor(Qt::green));
    EXPECT_TRUE(db->databaseModified());

    // A source that does not exist gives 0, caches nothing under 0 and adds no error.
    EXPECT_EQ(db->CopyPart(999, QStringLiteral("From nothing")), 0);
    EXPECT_FALSE(db->thumbnailCache().contains(0));
    EXPECT_TRUE(errors().isEmpty());
}

// Each change is checked on its own by clearing the changed flag first.
TEST_F(CatalogTest, SetPartImageCrcAndChangePartSeqInFamily)
{
    addPart(7, QStringLiteral("A"));
    addPart(8, QStringLiteral("B"));
    db->setDatabaseModified(false);
    EXPECT_TRUE(db->SetPartImageCrc(7, -1));
    EXPECT_EQ(scalar(QStringLiteral("select IMAGE_CRC from PART where PART = 7")), -1);
    EXPECT_TRUE(db->databaseModified());

    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (1, 'F')"));
    exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (1, 7, 1)"));
    exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (1, 8, 2)"));
    db->setDatabaseModified(false);
    EXPECT_TRUE(db->ChangePartSeqInFamily(1, 8, 1));
    EXPECT_EQ(rows(QStringLiteral("select PART, SEQ from PARTGROUP order by SEQ")),
              (QStringList{QStringLiteral("8|1"), QStringLiteral("7|2")}));
    EXPECT_TRUE(db->databaseModified());
    // Position 0 removes part 8 from the family, leaving 7 renumbered to 1.
    EXPECT_TRUE(db->ChangePartSeqInFamily(1, 8, 0));
    EXPECT_EQ(rows(QStringLiteral("select PART, SEQ from PARTGROUP order by SEQ")), QStringList{QStringLiteral("7|1")});
}

namespace {
// Counts calls to rebuildFamilyFilter, so the test can require exactly one rebuild.
struct FilterCounter : SessionHooks
{
    int rebuilt = 0;
    void rebuildFamilyFilter() override { ++rebuilt; }
};
} // namespace

TEST_F(CatalogTest, CopyFamilyCopiesModelsMembersAndBarcodesAndReopensTheFamilies)
{
    FilterCounter hooks;
    db->setHooks(&hooks);
    addPart(7, QStringLiteral("A"));
    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (1, 'Base')"));
    exec(QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (1, 1, 'M', '12?4')"));
    exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (1, 7, 1)"));
    exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (7, 1, 'X_', 1)"));
    // Generators at 1 give the copied family and its model key 2.
    exec(QStringLiteral("set generator GEN_FT_FAMILIES_ID to 1"));
    exec(QStringLiteral("set generator GEN_TOTALTYP_ID to 1"));
    // Reopened so the family data set holds the inserted row before the copy.
    db->qryFamily().reopen();
    db->setDatabaseModified(false);

    // The name holds parentheses and a quote, so it must reach the table unchanged.
    EXPECT_TRUE(db->CopyFamily(1, QStringLiteral("Copy(1) Base's"))) << errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select GENERIC, NAME from FT_FAMILIES order by GENERIC")),
              (QStringList{QStringLiteral("1|Base"), QStringLiteral("2|Copy(1) Base's")}));
    EXPECT_EQ(rows(QStringLiteral("select NAME, BARCODE from TOTALTYP where GENERIC = 2")), QStringList{QStringLiteral("M|12?4")});
    EXPECT_EQ(rows(QStringLiteral("select PART, SEQ from PARTGROUP where GENERIC = 2")), QStringList{QStringLiteral("7|1")});
    EXPECT_EQ(rows(QStringLiteral("select CODE from PARTCODE where GENERIC = 2")), QStringList{QStringLiteral("X_")});
    EXPECT_EQ(db->qryFamily().recordCount(), 2);
    EXPECT_FALSE(db->qryFamily().controlsDisabled());
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(hooks.rebuilt, 1);
    // Cleared so db keeps no pointer to the local counter after the test.
    db->setHooks(nullptr);
}
