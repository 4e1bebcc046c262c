// The stored procedures and triggers of the base schema, run through the client layer on
// a copy of basic.fdb. Every test checks the rows the database holds afterwards.
#include "SchemaTestDb.h"

#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Rows = SchemaTestDb::Rows;

// Path of the database every test opens; the directory comes from the OGE_PROGRAM_DIR macro at
// compile time, and SchemaTestDb is handed this path in each test.
QString basicDb()
{
    return QStringLiteral(OGE_PROGRAM_DIR "/basic.fdb");
}

// Turns an ASCII literal into the QString the SchemaTestDb and FbStatement calls take; Latin-1
// decoding is enough because every SQL text passed here is plain ASCII.
QString sql(const char* text)
{
    return QString::fromLatin1(text);
}

// ------------------------------------------------------------------ CHANGE_SEQ

struct SeqCase
{
    // Used both by PrintTo and by the instantiation's name generator, so it must stay a valid
    // gtest name (letters, digits and underscores only) and be unique within the suite.
    const char* name;
    Rows children;  // (PART, SEQ) under ROOT 3 before
    int part;       // the link that is posted
    // Passed to CHANGE_SEQ and then written to the link itself; 0 in the new-link cases asks for a
    // place before every existing child.
    int newSeq;
    bool inserted;  // the link is new (INSERT) rather than moved (UPDATE)
    Rows expected;  // (PART, SEQ) under ROOT 3 afterwards, ordered by SEQ
};

// gtest finds this overload by argument-dependent lookup and prints only the case name in failure
// output, instead of the raw bytes of the struct.
void PrintTo(const SeqCase& c, std::ostream* os)
{
    *os << c.name;
}

// Empty fixture whose only job is to bind the SeqCase parameter type to TEST_P.
class ChangeSeq : public ::testing::TestWithParam<SeqCase>
{
};

// CHANGE_SEQ is called before the row is written, as the catalog does; the test expects that
// afterwards the children of ROOT 3 are numbered 1..n with no gaps. For FirstToLast, part 11 moves
// from SEQ 1 to 3 while 12 and 13 drop to 1 and 2.
TEST_P(ChangeSeq, CallerWriteLeavesChildrenNumberedWithoutGaps)
{
    const SeqCase& c = GetParam();
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    // Seeds ROOT 3 with the case's starting children; TYP is 0 for every row because only PART and
    // SEQ are compared.
    for (const auto& child : c.children)
        db.exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (%1, 3, %2, 0)")
                    .arg(child[0]).arg(child[1]));
    // children of another parent must not move
    db.exec(sql("insert into SEQPART (PART, ROOT, SEQ, TYP) values (11, 4, 1, 0)"));
    // These two ROOT 4 rows are compared unchanged at the end, so a procedure that renumbers
    // beyond its ROOT would fail every case.
    db.exec(sql("insert into SEQPART (PART, ROOT, SEQ, TYP) values (12, 4, 2, 0)"));

    // what the catalog does when it posts a link whose SEQ changed
    db.exec(QStringLiteral("execute procedure CHANGE_SEQ(3, %1, %2)").arg(c.part).arg(c.newSeq));
    // A new link does not exist yet when CHANGE_SEQ runs, so it is inserted afterwards; an
    // existing link is moved by updating its SEQ.
    if (c.inserted)
        db.exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (%1, 3, %2, 0)")
                    .arg(c.part).arg(c.newSeq));
    else
        db.exec(QStringLiteral("update SEQPART set SEQ = %2 where PART = %1 and ROOT = 3")
                    .arg(c.part).arg(c.newSeq));

    // Ordered by SEQ, so the comparison checks both the order of the parts and the numbers they
    // carry.
    EXPECT_EQ(db.rows(sql("select PART, SEQ from SEQPART where ROOT = 3 order by SEQ")), c.expected);
    EXPECT_EQ(db.rows(sql("select PART, SEQ from SEQPART where ROOT = 4 order by SEQ")),
              (Rows{{11, 1}, {12, 2}}));
}

// The starting group shared by most cases: parts 11, 12 and 13 at SEQ 1, 2 and 3.
const Rows threeChildren{{11, 1}, {12, 2}, {13, 3}};

// Each case is named after its name field, giving test names such as
// Schema/ChangeSeq.GapsAreClosed. In that case the children start at 2, 5 and 9; moving 13 to 1 is
// expected to leave 13, 11, 12 at 1, 2, 3. In NewLinkAtZeroComesFirst, the link is written with
// SEQ 0 yet expected at 1, with the others at 2 to 4.
INSTANTIATE_TEST_SUITE_P(
    Schema, ChangeSeq,
    ::testing::Values(
        SeqCase{"FirstToLast", threeChildren, 11, 3, false, {{12, 1}, {13, 2}, {11, 3}}},
        SeqCase{"LastToFirst", threeChildren, 13, 1, false, {{13, 1}, {11, 2}, {12, 3}}},
        SeqCase{"MiddleToFirst", threeChildren, 12, 1, false, {{12, 1}, {11, 2}, {13, 3}}},
        SeqCase{"SamePlace", threeChildren, 12, 2, false, {{11, 1}, {12, 2}, {13, 3}}},
        SeqCase{"NewLinkAtZeroComesFirst", threeChildren, 14, 0, true,
                {{14, 1}, {11, 2}, {12, 3}, {13, 4}}},
        SeqCase{"NewLinkAtEnd", threeChildren, 14, 4, true, {{11, 1}, {12, 2}, {13, 3}, {14, 4}}},
        SeqCase{"NewLinkInMiddle", threeChildren, 14, 2, true,
                {{11, 1}, {14, 2}, {12, 3}, {13, 4}}},
        SeqCase{"NewLinkIntoEmptyGroup", {}, 14, 0, true, {{14, 1}}},
        SeqCase{"GapsAreClosed", {{11, 2}, {12, 5}, {13, 9}}, 13, 1, false,
                {{13, 1}, {11, 2}, {12, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ CHANGE_BOLT_SEQ

struct BoltSeqCase
{
    const char* name;
    // The argument order of CHANGE_BOLT_SEQ is (newSeq, part, bolt), which differs from the order
    // of these fields; the exec call below follows the procedure's order.
    int newSeq;
    int part;
    int bolt;
    Rows expected; // (BOLT, SEQ) of job 1 ordered by SEQ
};

void PrintTo(const BoltSeqCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangeBoltSeq : public ::testing::TestWithParam<BoltSeqCase>
{
};

// Part 1 gets three tasks at SEQ 1 to 3; part 2 gets one task whose NAME repeats part 1's first,
// so a renumbering that keyed on NAME rather than PART would show up in the second check.
TEST_P(ChangeBoltSeq, MovesTaskAndShiftsTheOthers)
{
    const BoltSeqCase& c = GetParam();
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    db.exec(sql("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (10, 'S1', 1, 1, 0)"));
    db.exec(sql("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (11, 'S2', 1, 2, 0)"));
    db.exec(sql("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (12, 'S3', 1, 3, 0)"));
    db.exec(sql("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (20, 'S1', 2, 1, 0)"));

    // The %1, %2, %3 placeholders take newSeq, part and bolt in that order.
    db.exec(QStringLiteral("execute procedure CHANGE_BOLT_SEQ(%1, %2, %3)").arg(c.newSeq).arg(c.part).arg(c.bolt));

    EXPECT_EQ(db.rows(sql("select BOLT, SEQ from BOLT where PART = 1 order by SEQ")), c.expected);
    EXPECT_EQ(db.rows(sql("select BOLT, SEQ from BOLT where PART = 2")), (Rows{{20, 1}}));
}

// BeyondTheEndGoesLast asks for 99 and is expected to end at 3, the last place.
// TaskOfAnotherJobIsLeftAlone names bolt 12 (of part 1) under part 2, and both parts are expected
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Schema, ChangeBoltSeq,
    ::testing::Values(BoltSeqCase{"FirstToLast", 3, 1, 10, {{11, 1}, {12, 2}, {10, 3}}},
                      BoltSeqCase{"LastToFirst", 1, 1, 12, {{12, 1}, {10, 2}, {11, 3}}},
                      BoltSeqCase{"BeyondTheEndGoesLast", 99, 1, 10, {{11, 1}, {12, 2}, {10, 3}}},
                      BoltSeqCase{"TaskOfAnotherJobIsLeftAlone", 1, 2, 12, {{10, 1}, {11, 2}, {12, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ CHANGE_PARTSEQ_IN_FAMILY

struct FamilyCase
{
    const char* name;
    int part;
    int newSeq;
    Rows expected; // (PART, SEQ) of family 1 ordered by SEQ
};

void PrintTo(const FamilyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangePartSeqInFamily : public ::testing::TestWithParam<FamilyCase>
{
};

TEST_P(ChangePartSeqInFamily, KeepsPositionsWithoutGaps)
{
    const FamilyCase& c = GetParam();
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    // Family 1 holds parts 11, 12 and 13. Part 12 also sits in family 2, so removing it from
    // family 1 must leave its family 2 row in place.
    db.exec(sql("insert into PARTGROUP (GENERIC, PART, SEQ) values (1, 11, 1)"));
    db.exec(sql("insert into PARTGROUP (GENERIC, PART, SEQ) values (1, 12, 2)"));
    db.exec(sql("insert into PARTGROUP (GENERIC, PART, SEQ) values (1, 13, 3)"));
    db.exec(sql("insert into PARTGROUP (GENERIC, PART, SEQ) values (2, 12, 1)"));

    // The expected rows show a newSeq of 0 removing the part from family 1, with the members
    // behind it closing the gap.
    db.exec(QStringLiteral("execute procedure CHANGE_PARTSEQ_IN_FAMILY(1, %1, %2)").arg(c.part).arg(c.newSeq));

    EXPECT_EQ(db.rows(sql("select PART, SEQ from PARTGROUP where GENERIC = 1 order by SEQ")), c.expected);
    EXPECT_EQ(db.rows(sql("select PART, SEQ from PARTGROUP where GENERIC = 2")), (Rows{{12, 1}}));
}

// RemoveMiddle: 12 leaves, and 13 drops from 3 to 2. RemoveNonMember and
// MoveOfNonMemberAddsNothing name part 14, which is not in the family; in both cases the family is
// expected unchanged, so a move does not insert a missing part.
INSTANTIATE_TEST_SUITE_P(
    Schema, ChangePartSeqInFamily,
    ::testing::Values(FamilyCase{"FirstToLast", 11, 3, {{12, 1}, {13, 2}, {11, 3}}},
                      FamilyCase{"LastToFirst", 13, 1, {{13, 1}, {11, 2}, {12, 3}}},
                      FamilyCase{"RemoveMiddle", 12, 0, {{11, 1}, {13, 2}}},
                      FamilyCase{"RemoveFirst", 11, 0, {{12, 1}, {13, 2}}},
                      FamilyCase{"RemoveNonMember", 14, 0, {{11, 1}, {12, 2}, {13, 3}}},
                      FamilyCase{"MoveOfNonMemberAddsNothing", 14, 1, {{11, 1}, {12, 2}, {13, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ GET_TOOLTYPE_INDEX

struct ToolTypeIndexCase
{
    const char* name;
    // FIDs of the TT_TOOLTYPE rows inserted before the procedure runs.
    std::vector<int> fids;
    int expected;
};

void PrintTo(const ToolTypeIndexCase& c, std::ostream* os)
{
    *os << c.name;
}

class GetToolTypeIndex : public ::testing::TestWithParam<ToolTypeIndexCase>
{
};

// The expected ID is one above the largest FID but never below 10. For example, {1, 15} gives 16,
// {6, 10} gives 11, and {6, 7, 8, 9} or none gives 10.
TEST_P(GetToolTypeIndex, AboveLargestAndAtLeastTen)
{
    const ToolTypeIndexCase& c = GetParam();
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    // Positional VALUES ties this insert to the column order of TT_TOOLTYPE; %1 fills both the FID
    // and the name.
    for (int fid : c.fids)
        db.exec(QStringLiteral("INSERT INTO TT_TOOLTYPE VALUES(%1,'type %1',NULL,cast('Type=MANUAL' as BLOB))").arg(fid));

    // The procedure returns a row, so it is run through FbStatement rather than exec; the fetch
    // must yield one row with an output column named ID.
    FbStatement st(db.tr(), sql("execute procedure GET_TOOLTYPE_INDEX"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(QStringLiteral("ID")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Schema, GetToolTypeIndex,
    ::testing::Values(ToolTypeIndexCase{"Empty", {}, 10}, ToolTypeIndexCase{"SmallIds", {1, 2}, 10},
                      ToolTypeIndexCase{"BuiltInTypes", {6, 7, 8, 9}, 10},
                      ToolTypeIndexCase{"Fifteen", {1, 15}, 16}, ToolTypeIndexCase{"Ten", {6, 10}, 11}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ key triggers

TEST(SchemaTriggers, TotalTypGetsKeyFromGeneratorWhenMissing)
{
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    // The first two rows name no TOTALTYP, so a trigger is expected to draw their keys from
    // GEN_TOTALTYP_ID. The third row gives 50 itself.
    db.exec(sql("insert into TOTALTYP (GENERIC, NAME, BARCODE) values (1, 'A', '12?4')"));
    db.exec(sql("insert into TOTALTYP (GENERIC, NAME, BARCODE) values (1, 'B', '1234')"));
    db.exec(sql("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (50, 1, 'C', 'x')"));
    // Ordered by NAME, so A, B and C map to the generated 1 and 2 and the explicit 50.
    EXPECT_EQ(db.rows(sql("select TOTALTYP from TOTALTYP order by NAME")), (Rows{{1}, {2}, {50}}));
    // gen_id with step 0 reads the generator without advancing it. A value of 2 shows the explicit
    // key 50 consumed no value from it.
    EXPECT_EQ(db.scalar(sql("select gen_id(GEN_TOTALTYP_ID, 0) from RDB$DATABASE")), 2);
}

TEST(SchemaTriggers, ToolTypeParameterGetsKeyFromGeneratorWhenMissing)
{
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    // the insert of the built-in parameters, which names no FID
    db.exec(sql("insert into TT_PARAMS (TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, SUBSET) "
                "values (6, 'Integer', 'OK Key', 'OK confirmation', 0, 5, 1)"));
    db.exec(sql("insert into TT_PARAMS (TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, SUBSET) "
                "values (6, 'Integer', 'NOK Key', 'NOK confirmation', 1, 5, 1)"));
    // An explicit FID of 40 is kept. SEQ is omitted here and is expected to read back as 0.
    db.exec(sql("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME) values (40, 7, 'String', 'x')"));
    EXPECT_EQ(db.rows(sql("select FID, SEQ from TT_PARAMS order by FID")), (Rows{{1, 0}, {2, 1}, {40, 0}}));
}

} // namespace
