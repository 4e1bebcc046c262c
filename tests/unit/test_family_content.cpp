#include "CatalogFixture.h"

#include "catalog/FamilyContent.h"
#include "catalog/FamilyNames.h"

// A family 1 holding job A (1), group G (2) with members x (21) and y (22), an empty group
// E (3) and job B (4), in this order.
class FamilyContentTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        addPart(1, QStringLiteral("A"));
        addPart(2, QStringLiteral("G"), 0);
        addPart(3, QStringLiteral("E"), 0);
        addPart(4, QStringLiteral("B"));
        addPart(21, QStringLiteral("x"));
        addPart(22, QStringLiteral("y"));
        addLink(0, 1, 1, 1);
        addLink(0, 2, 2, 1);
        addLink(0, 3, 3, 1);
        addLink(0, 4, 4, 1);
        addLink(2, 21, 1);
        addLink(2, 22, 2);
        exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (1, 'F')"));
        for (int seq = 1; seq <= 4; ++seq)
            exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (1, ?, ?)"), {seq, seq});
    }

    QStringList content(int family = 1)
    {
        return rows(QStringLiteral("select PART, SEQ from PARTGROUP where GENERIC = ? order by SEQ"), {family});
    }
};

TEST_F(FamilyContentTest, ReadTakesEmptyGroupsOutAndNumbersMembersAfterTheirGroup)
{
    const QVector<FamilyContentRow> read = FamilyContent::Read(*db, 1);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].name, QStringLiteral("A"));
    EXPECT_EQ(read[1].name, QStringLiteral("G"));
    EXPECT_FALSE(read[1].isJob);
    ASSERT_EQ(read[1].members.size(), 2);
    EXPECT_EQ(read[1].members[0].name, QStringLiteral("x"));
    EXPECT_EQ(read[2].name, QStringLiteral("B"));
    EXPECT_EQ((QList<int>{read[0].number, read[1].number, read[1].members[0].number, read[1].members[1].number,
                          read[2].number}),
              (QList<int>{1, 2, 3, 4, 5}));
    // the empty group left the family; the others keep their order, numbered 1..n
    EXPECT_EQ(content(), (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("4|3")}));
    EXPECT_EQ(db->qryFamGroup().recordCount(), 3);
    EXPECT_TRUE(db->databaseModified());
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
}

TEST_F(FamilyContentTest, ReadOfNoFamilyGivesNothing)
{
    EXPECT_TRUE(FamilyContent::Read(*db, 0).isEmpty());
    EXPECT_EQ(content().size(), 4);
}

TEST_F(FamilyContentTest, AddAppendsAfterTheHighestPositionAndRefusesTheSameEntryTwice)
{
    addPart(5, QStringLiteral("O'Neil Läufer"));
    FamilyContent::Read(*db, 1); // content now 1, 2, 4
    int position = 0;
    EXPECT_EQ(FamilyContent::Add(*db, 1, 5, QStringLiteral("O'Neil Läufer"), &position), FamilyContent::AddResult::Added);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(FamilyContent::Add(*db, 1, 5, QStringLiteral("O'Neil Läufer"), &position),
              FamilyContent::AddResult::AlreadyThere);
    EXPECT_EQ(FamilyContent::Add(*db, 1, 4, QStringLiteral("B")), FamilyContent::AddResult::AlreadyThere);
    EXPECT_EQ(FamilyContent::Add(*db, 1, 6, QStringLiteral("  ")), FamilyContent::AddResult::NameMissing);
    EXPECT_EQ(FamilyContent::Add(*db, 0, 6, QStringLiteral("N")), FamilyContent::AddResult::NoFamily);
    EXPECT_EQ(content(), (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("4|3"),
                                      QStringLiteral("5|4")}));
    const QVector<FamilyContentRow> read = FamilyContent::Read(*db, 1);
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(read[3].name, QStringLiteral("O'Neil Läufer"));
}

TEST_F(FamilyContentTest, AddToAnEmptyFamilyStartsAtOne)
{
    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (2, 'Empty')"));
    ASSERT_TRUE(FamilyContent::Read(*db, 2).isEmpty());
    int position = 0;
    EXPECT_EQ(FamilyContent::Add(*db, 2, 4, QStringLiteral("B"), &position), FamilyContent::AddResult::Added);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(content(2), QStringList{QStringLiteral("4|1")});
}

TEST_F(FamilyContentTest, PositionsAfterMoveAndRemoval)
{
    ASSERT_TRUE(db->ChangePartSeqInFamily(1, 4, 1)); // B to the front
    EXPECT_EQ(content(), (QStringList{QStringLiteral("4|1"), QStringLiteral("1|2"), QStringLiteral("2|3"),
                                      QStringLiteral("3|4")}));
    ASSERT_TRUE(db->ChangePartSeqInFamily(1, 4, 3)); // and back behind G
    EXPECT_EQ(content(), (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("4|3"),
                                      QStringLiteral("3|4")}));
    ASSERT_TRUE(db->ChangePartSeqInFamily(1, 2, 0)); // G out
    EXPECT_EQ(content(), (QStringList{QStringLiteral("1|1"), QStringLiteral("4|2"), QStringLiteral("3|3")}));
}

TEST_F(FamilyContentTest, ClearDeletesEveryContentRowOfTheFamilyOnly)
{
    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (2, 'Other')"));
    exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (2, 1, 1)"));
    ASSERT_TRUE(db->OpenFamilyMembers(1));
    EXPECT_TRUE(FamilyContent::Clear(*db));
    EXPECT_TRUE(content(1).isEmpty());
    EXPECT_EQ(content(2), QStringList{QStringLiteral("1|1")});
}

// A copy of a family whose name fills its column, with apostrophes and umlauts in every
// text: the copy's name fits, and models, content and entry masks arrive unchanged.
TEST_F(FamilyContentTest, CopyOfAFullLengthNameKeepsEveryTextUnchanged)
{
    const QString name = QStringLiteral("Träger O'Neil – 32 Zeichen lang!").left(32);
    exec(QStringLiteral("update FT_FAMILIES set NAME = ? where GENERIC = 1"), {name});
    exec(QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (1, 1, ?, ?)"),
         {QStringLiteral("Modell d'Été"), QStringLiteral("ÄB'?_") + QString(59, QLatin1Char('9'))});
    exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (4, 1, ?, 1)"), {QStringLiteral("Ö'1?")});
    exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (4, 2, 'Z_', 1)"));
    exec(QStringLiteral("set generator GEN_FT_FAMILIES_ID to 1"));
    exec(QStringLiteral("set generator GEN_TOTALTYP_ID to 1"));
    db->qryFamily().reopen();

    const QString copyName = FamilyNames::CopyFamilyName(name, {name});
    ASSERT_TRUE(db->CopyFamily(1, copyName)) << errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select NAME from FT_FAMILIES where GENERIC = 2")), QStringList{copyName});
    EXPECT_EQ(rows(QStringLiteral("select NAME, BARCODE from TOTALTYP where GENERIC = 2")),
              QStringList{QStringLiteral("Modell d'Été|ÄB'?_") + QString(59, QLatin1Char('9'))});
    EXPECT_EQ(content(2), content(1));
    EXPECT_EQ(rows(QStringLiteral("select PART, SEQ, CODE from PARTCODE where GENERIC = 2 order by SEQ")),
              (QStringList{QStringLiteral("4|1|Ö'1?"), QStringLiteral("4|2|Z_")}));
}
