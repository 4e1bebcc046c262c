/*
 * Tests how the catalog is read: looking up an entry by short name, opening the database, listing
 * the current level and a group's members, locating rows in the open sets, the recycle bin, image
 * info, parent counts and tool-type numbering. In the fixture, job 30 also links 20, so 20 has two
 * parents and 40 has none, which puts 40 in the recycle bin. Open sets live on db, and a locate
 * only works after the matching open call. The last test closes the connection to check that each
 * read reports one error and answers its empty result.
 */
#include "CatalogFixture.h"

#include "station/DataSets.h"
#include "station/SessionHooks.h"

// A catalog: top level: group 10 "Motor" (members: jobs 20 "Piston", 21 "Valve "), job 30
// "Cover"; job 40 "Spare" in the recycle bin.
class CatalogReadingTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        addPart(10, QStringLiteral("Motor"), 0);
        addPart(20, QStringLiteral("Piston"));
        // Stored with two trailing blanks, so lookups of "Valve" must not match.
        addPart(21, QStringLiteral("Valve  "));
        addPart(30, QStringLiteral("Cover"));
        addPart(40, QStringLiteral("Spare"));
        addLink(0, 10, 1, 1);
        addLink(0, 30, 2, 1);
        addLink(10, 20, 1);
        addLink(10, 21, 2);
        // Gives 20 a second parent: CountParents(20) is 2, and LocateSeqPart finds it under root
        // 30 as well as root 10.
        addLink(30, 20, 1); // a reference of Piston
    }
};

struct FindCase
{
    const char* name;
    int part;
};

// The case as the test list names it.
inline void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.name);
}

class FindPartByShortName : public CatalogReadingTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindPartByShortName, ComparesTheTrimmedNameExactly)
{
    // No case, including the quote and over-long inputs, may raise an error; a miss simply answers
    // 0.
    EXPECT_EQ(db->FindPartByShortName(QString::fromUtf8(GetParam().name)), GetParam().part) << GetParam().name;
    EXPECT_TRUE(errors().isEmpty());
}

// The input is trimmed but matched exactly, so "  Motor  " finds 10 while "motor" does not. Stored
// names are not trimmed, so neither "Valve" nor "Valve  " finds 21. Text after the blanks, as in
// the last case, also prevents a match.
INSTANTIATE_TEST_SUITE_P(Table, FindPartByShortName, ::testing::Values(
    FindCase{"  Motor  ", 10},
    FindCase{"Motor", 10},
    FindCase{"motor", 0},
    FindCase{"Valve", 0},       // stored with trailing blanks
    FindCase{"Valve  ", 0},
    FindCase{"", 0},
    FindCase{"x' or '1'='1", 0},
    FindCase{"A name that is far longer than thirty-two characters", 0},
    FindCase{"Motor                                                                                        "
             "                                                                                             "
             "                                                                                             x", 0}));

TEST_F(CatalogReadingTest, OpenDatabaseOpensTheLookupSetsAndResetsBothStacksToTheRoot)
{
    // A pushed level and a cached image, so the test can show that reopening resets both.
    db->partsLevels.push_front({10, QStringLiteral("Motor")});
    db->imageCache().insert(QStringLiteral("pic"), QImage(4, 3, QImage::Format_RGB32));
    db->SaveChanges();
    const QString path = db->databaseName();
    ASSERT_TRUE(open(path));
    ASSERT_EQ(db->partsLevels.size(), 1u);
    ASSERT_EQ(db->catalogLevels.size(), 1u);
    EXPECT_EQ(db->partsLevels.front().part, 0);
    EXPECT_EQ(db->partsLevels.front().name, QStringLiteral("all Groups and Jobs"));
    EXPECT_EQ(db->catalogLevels.front().name, QStringLiteral("all Groups and Jobs"));
    EXPECT_TRUE(db->imageCache().isEmpty());
    for (RowSet* ds : {&db->qryTool(), &db->qryToolType(), &db->qryFamily(), &db->qryTotalTyp(), &db->qrySEQPart(),
                       &db->qryTighten()})
        EXPECT_TRUE(ds->isOpen()) << ds->name().toStdString();
    // One SEQPART row for each of the five links made in SetUp.
    EXPECT_EQ(db->qrySEQPart().recordCount(), 5);
    EXPECT_GE(db->qryToolType().recordCount(), 4); // the built-in tool types
    // The level set is not opened here; OpenCurrentLevel does that.
    EXPECT_FALSE(db->qryPart().isOpen());
}

TEST_F(CatalogReadingTest, OpenCurrentLevelListsTheFrontLevelInSequence)
{
    db->partsLevels.clear();
    // With no level on the stack, nothing is listed.
    EXPECT_EQ(db->OpenCurrentLevel(), 0);
    db->partsLevels.push_front({0, QStringLiteral("root")});
    // The top level holds 10 and 30; Motor then holds 20 and 21 in SEQ order.
    EXPECT_EQ(db->OpenCurrentLevel(), 2);
    db->partsLevels.push_front({10, QStringLiteral("Motor")});
    ASSERT_EQ(db->OpenCurrentLevel(), 2);
    RowSet& level = db->qryPart();
    EXPECT_EQ(level.valueAt(0, QStringLiteral("SHORT")).toString(), QStringLiteral("Piston"));
    EXPECT_EQ(level.valueAt(1, QStringLiteral("PART")).toInt(), 21);
    EXPECT_EQ(level.columnNames(), (QStringList{QStringLiteral("PART"), QStringLiteral("SEQ"), QStringLiteral("SHORT"),
                                                QStringLiteral("IMAGE_CRC"), QStringLiteral("NAME"), QStringLiteral("NODE"),
                                                QStringLiteral("TYP"), QStringLiteral("EXTENDED")}));
}

TEST_F(CatalogReadingTest, OpenGroupListHasTheCaptionRowFirstThenTheChildren)
{
    // One caption row plus the two members 20 and 21 gives 3.
    ASSERT_EQ(db->OpenGroupList(10, QStringLiteral("Motor's group")), 3);
    RowSet& list = db->qryOberGruppe();
    // The caption row has PART 0, the caption in both SHORT and NAME, and a null IMAGE.
    EXPECT_EQ(list.valueAt(0, QStringLiteral("PART")).toInt(), 0);
    EXPECT_EQ(list.valueAt(0, QStringLiteral("SHORT")).toString(), QStringLiteral("Motor's group"));
    EXPECT_EQ(list.valueAt(0, QStringLiteral("NAME")).toString(), QStringLiteral("Motor's group"));
    EXPECT_TRUE(list.valueAt(0, QStringLiteral("IMAGE")).isNull());
    EXPECT_EQ(list.valueAt(1, QStringLiteral("PART")).toInt(), 20);
    EXPECT_EQ(list.valueAt(2, QStringLiteral("PART")).toInt(), 21);

    // An empty caption at the root becomes "all Groups and Jobs"; 3 is the caption plus 10 and 30.
    ASSERT_EQ(db->OpenGroupList(0, QString()), 3);
    EXPECT_EQ(list.valueAt(0, QStringLiteral("SHORT")).toString(), QStringLiteral("all Groups and Jobs"));
    // A group without members still lists the caption row.
    EXPECT_EQ(db->OpenGroupList(20, QStringLiteral("Piston")), 1);
    // A caption longer than the columns is cut, not refused.
    EXPECT_EQ(db->OpenGroupList(0, QString(70, QLatin1Char('x'))), 3);
    EXPECT_EQ(list.valueAt(0, QStringLiteral("SHORT")).toString().size(), 32);
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(CatalogTest, OpenGroupListOnAnEmptyCatalogHasNoRowsAtAll)
{
    // With no entries at all there is no caption row either, yet the set is open.
    EXPECT_EQ(db->OpenGroupList(0, QString()), 0);
    EXPECT_TRUE(db->qryOberGruppe().isOpen());
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(CatalogReadingTest, LocateOperations)
{
    db->partsLevels.push_front({10, QStringLiteral("Motor")});
    // qryPart has not been opened for this level yet, so nothing can be found.
    EXPECT_FALSE(db->LocatePart(21)); // closed
    db->OpenCurrentLevel();
    EXPECT_FALSE(db->LocatePart(0));
    EXPECT_TRUE(db->LocatePart(21));
    // 21 is the second row of Motor's level, index 1.
    EXPECT_EQ(db->qryPart().currentRow(), 1);
    EXPECT_TRUE(db->LocatePart(21));
    // 30 is listed at the top, not in Motor.
    EXPECT_FALSE(db->LocatePart(30));

    db->OpenGroupList(0, QString());
    EXPECT_TRUE(db->LocateListedPart(30));
    // Rows are caption, 10, 30, so 30 sits at index 2.
    EXPECT_EQ(db->qryOberGruppe().currentRow(), 2);

    db->RefreshSeqParts();
    // The arguments are root then part; 20 has no top-level row, so (0, 20) fails.
    EXPECT_TRUE(db->LocateSeqPart(30, 20));
    EXPECT_EQ(db->qrySEQPart().integer(QStringLiteral("ROOT")), 30);
    EXPECT_TRUE(db->LocateSeqPart(10, 20));
    EXPECT_EQ(db->qrySEQPart().integer(QStringLiteral("ROOT")), 10);
    EXPECT_FALSE(db->LocateSeqPart(0, 20));
    EXPECT_FALSE(db->LocateSeqPart(0, 0));

    exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (5, 'B1', 20, 1, 0)"));
    exec(QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (5, 0.5, 0.5, 20)"));
    // Bolts are searched only in the set opened by OpenBolts, so 5 is not found before that call.
    EXPECT_FALSE(db->LocateBolt(5));
    db->OpenBolts(20);
    EXPECT_TRUE(db->LocateBolt(5));
    EXPECT_FALSE(db->LocateBolt(6));
}

TEST_F(CatalogReadingTest, RecycleBinListsEntriesWithoutLinks)
{
    ASSERT_TRUE(db->RefreshRecycleBin());
    RowSet& bin = db->qryPartGarbage();
    ASSERT_EQ(bin.recordCount(), 1);
    EXPECT_EQ(bin.integer(QStringLiteral("PART")), 40);
    // Removing 30's only listing sends it to the bin even though 30 still links 20 as its own
    // member.
    exec(QStringLiteral("delete from SEQPART where PART = 30"));
    db->RefreshRecycleBin();
    EXPECT_EQ(bin.recordCount(), 2);
}

TEST_F(CatalogReadingTest, ReadPartImageInfoGivesStateAndName)
{
    exec(QStringLiteral("update PART set IMAGE_CRC = -1 where PART = 20"));
    QString name = QStringLiteral("stale");
    // Answers the stored IMAGE_CRC and fills in the name; a missing part answers 0 and clears the
    // name.
    EXPECT_EQ(db->ReadPartImageInfo(20, name), -1);
    EXPECT_EQ(name, QStringLiteral("Piston"));
    EXPECT_EQ(db->ReadPartImageInfo(999, name), 0);
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(CatalogReadingTest, CountParentsCountsTheLinksOrAnswersMinusOne)
{
    EXPECT_EQ(db->CountParents(20), 2);
    EXPECT_EQ(db->CountParents(10), 1);
    // No link at all answers -1, not 0.
    EXPECT_EQ(db->CountParents(40), -1);
    EXPECT_EQ(db->CountParents(20), 2); // the prepared statement is used again
    // It survives a reopen of the database.
    db->SaveChanges();
    ASSERT_TRUE(open(db->databaseName()));
    EXPECT_EQ(db->CountParents(20), 2);
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(CatalogReadingTest, JobHasBoltsAndNextToolTypeIndex)
{
    EXPECT_FALSE(db->JobHasBolts(20));
    exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (5, 'B1', 20, 1, 0)"));
    EXPECT_TRUE(db->JobHasBolts(20));
    EXPECT_FALSE(db->JobHasBolts(21));
    const int next = db->NextToolTypeIndex();
    // The next index is max(FID) + 1, but never below 10.
    EXPECT_EQ(next, scalar(QStringLiteral("select max(FID) + 1 from TT_TOOLTYPE")) < 10
                        ? 10
                        : scalar(QStringLiteral("select max(FID) + 1 from TT_TOOLTYPE")));
    exec(QStringLiteral("insert into TT_TOOLTYPE values (?, 'T', NULL, NULL)"), {next});
    EXPECT_EQ(db->NextToolTypeIndex(), next + 1);
}

TEST_F(CatalogReadingTest, OperationsShowTheEngineTextAndAnswerTheirEmptyResult)
{
    // The prompt is cleared before the five reads, each of which is expected to report one error.
    db->closeConnection();
    prompt.clear();
    EXPECT_EQ(db->FindPartByShortName(QStringLiteral("Motor")), 0);
    EXPECT_EQ(db->CountParents(20), -1);
    EXPECT_FALSE(db->JobHasBolts(20));
    EXPECT_EQ(db->NextToolTypeIndex(), 0);
    EXPECT_EQ(db->OpenGroupList(0, QString()), 0);
    EXPECT_EQ(errors().size(), 5);
}
