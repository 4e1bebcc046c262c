/*
 * Checks the rules the catalog's row sets apply on append, edit and remove: keys drawn from
 * generators, owner columns filled from what was opened or located, sequence numbers kept without
 * gaps, the modified flag raised and a session hook called. Each test seeds tables with exec and
 * addPart, drives a row set with append, setValue, post, edit or remove, and reads the tables back
 * with rows or scalar, which print a row as its columns joined by '|'. The modified flag is
 * cleared before the step under test so the next assertion shows that step raised it.
 */
#include "CatalogFixture.h"

#include "firebird/FbError.h"
#include "station/SessionHooks.h"

TEST_F(CatalogTest, AppendedTaskGetsItsKeyAndMarkerRowAtOnce)
{
    addPart(7, QStringLiteral("Job"));
    // With the generator at 40 the append below must draw 41, so the expected key does not depend
    // on anything drawn earlier.
    exec(QStringLiteral("set generator GEN_BOLT_ID to 40"));
    ASSERT_TRUE(db->OpenBolts(7));
    RowSet& bolts = db->qryBolts();
    // Append alone draws the key and writes the BOLTS_POSITION row with position and ratio 0; the
    // BOLT row waits for post, as the count of 0 shows.
    bolts.append();
    EXPECT_EQ(bolts.integer(QStringLiteral("BOLT")), 41);
    // The marker row exists before the task row is posted.
    EXPECT_EQ(rows(QStringLiteral("select BOLT, POS_X, POS_Y, RATIO from BOLTS_POSITION")),
              QStringList{QStringLiteral("41|0|0|0")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BOLT")), 0);
    bolts.setValue(QStringLiteral("NAME"), QStringLiteral("B1"));
    bolts.setValue(QStringLiteral("PART"), 7);
    bolts.setValue(QStringLiteral("SEQ"), 1);
    bolts.setValue(QStringLiteral("POS_CTRL"), 0);
    bolts.post();
    EXPECT_EQ(rows(QStringLiteral("select BOLT, NAME, PART, SEQ, POS_CTRL from BOLT")), QStringList{QStringLiteral("41|B1|7|1|0")});

    // The fourth argument comes back as the row set's V_SIZE, the two coordinates as POS_X and
    // POS_Y.
    ASSERT_TRUE(db->UpdateBoltPosition(41, 0.125, 0.75, 20));
    // Reopened so the checks read what the update stored, not values the row set held from before
    // it.
    db->OpenBolts(7);
    ASSERT_EQ(bolts.recordCount(), 1);
    EXPECT_DOUBLE_EQ(bolts.value(QStringLiteral("POS_X")).toDouble(), 0.125);
    EXPECT_DOUBLE_EQ(bolts.value(QStringLiteral("POS_Y")).toDouble(), 0.75);
    EXPECT_EQ(bolts.integer(QStringLiteral("V_SIZE")), 20);
}

// Part 7 and family 3 own three codes, appended through the row set so its own rules number them
// SEQ 1 to 3; the flag is cleared last so each test sees only its own changes.
class BarcodeRulesTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        addPart(7, QStringLiteral("Job"));
        exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (3, 'F')"));
        // Opening with part 7 and family 3 makes them the owner that appended codes receive as
        // PART and GENERIC.
        ASSERT_TRUE(db->OpenBarcodes(7, 3));
        for (const char* code : {"AAA", "BBB", "CCC"})
            addCode(QString::fromLatin1(code));
        db->setDatabaseModified(false);
    }
    // Sets only CODE: PART, GENERIC and SEQ come from the row set, SEQ continuing the owner's
    // numbering.
    void addCode(const QString& code)
    {
        RowSet& codes = db->qryBarCode();
        codes.append();
        codes.setValue(QStringLiteral("CODE"), code);
        codes.post();
    }
    QStringList stored()
    {
        return rows(QStringLiteral("select PART, SEQ, CODE, GENERIC from PARTCODE order by SEQ"));
    }
};

TEST_F(BarcodeRulesTest, NewRowsAreNumberedAfterTheOthersForTheOwner)
{
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("7|1|AAA|3"), QStringLiteral("7|2|BBB|3"), QStringLiteral("7|3|CCC|3")}));
    EXPECT_EQ(db->barcodeOwnerPart(), 7);
    EXPECT_EQ(db->barcodeOwnerGeneric(), 3);
}

// Removing a middle row renumbers those behind it, CCC going from SEQ 3 to 2; the row set stays on
// CCC and its controls are not left disabled.
TEST_F(BarcodeRulesTest, DeletingTheSecondOfThreeLeavesOneAndTwo)
{
    RowSet& codes = db->qryBarCode();
    ASSERT_TRUE(codes.locate(QStringLiteral("CODE"), QStringLiteral("BBB")));
    codes.remove();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("7|1|AAA|3"), QStringLiteral("7|2|CCC|3")}));
    EXPECT_EQ(codes.text(QStringLiteral("CODE")), QStringLiteral("CCC")); // the position is kept
    EXPECT_EQ(codes.integer(QStringLiteral("SEQ")), 2);
    EXPECT_FALSE(codes.controlsDisabled());
    EXPECT_TRUE(db->databaseModified());
    // A row appended afterwards continues the numbering.
    addCode(QStringLiteral("DDD"));
    EXPECT_EQ(stored().last(), QStringLiteral("7|3|DDD|3"));
}

TEST_F(BarcodeRulesTest, DeletingTheFirstRenumbersAllAndOtherOwnersAreUntouched)
{
    // A row of another owner, PART 7 with GENERIC 4, also at SEQ 1, shows that renumbering after
    // removing AAA only touches the pair PART 7, GENERIC 3.
    exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (7, 1, 'OTHER', 4)"));
    RowSet& codes = db->qryBarCode();
    codes.first();
    codes.remove();
    EXPECT_EQ(rows(QStringLiteral("select SEQ, CODE, GENERIC from PARTCODE order by GENERIC, SEQ")),
              (QStringList{QStringLiteral("1|BBB|3"), QStringLiteral("2|CCC|3"), QStringLiteral("1|OTHER|4")}));
}

// The cancelled append must leave no number behind: the following edit keeps SEQ 1 and the table
// still holds three rows.
TEST_F(BarcodeRulesTest, AnEditAfterACancelledInsertKeepsItsNumber)
{
    RowSet& codes = db->qryBarCode();
    codes.append();
    codes.cancel();
    codes.first();
    codes.edit();
    codes.setValue(QStringLiteral("CODE"), QStringLiteral("A?A"));
    codes.post();
    EXPECT_EQ(stored().first(), QStringLiteral("7|1|A?A|3"));
    EXPECT_EQ(stored().size(), 3);
}

namespace {
// Counts calls to rebuildFamilyFilter so the family test can check one call per post and per
// remove.
struct FilterCounter : SessionHooks
{
    int rebuilt = 0;
    void rebuildFamilyFilter() override { ++rebuilt; }
};
} // namespace

TEST_F(CatalogTest, FamilyRulesMarkChangesAndRebuildTheFilterAfterPostAndDelete)
{
    FilterCounter hooks;
    db->setHooks(&hooks);
    exec(QStringLiteral("set generator GEN_FT_FAMILIES_ID to 8"));
    RowSet& families = db->qryFamily();
    families.reopen();
    db->setDatabaseModified(false);

    families.append();
    EXPECT_EQ(families.integer(QStringLiteral("GENERIC")), 9);
    families.setValue(QStringLiteral("NAME"), QStringLiteral("new family 0"));
    families.post();
    EXPECT_EQ(hooks.rebuilt, 1);
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(rows(QStringLiteral("select GENERIC, NAME from FT_FAMILIES")), QStringList{QStringLiteral("9|new family 0")});

    db->setDatabaseModified(false);
    families.edit();
    families.setValue(QStringLiteral("NAME"), QStringLiteral("Renamed"));
    families.post();
    EXPECT_EQ(hooks.rebuilt, 2);
    EXPECT_TRUE(db->databaseModified());

    db->setDatabaseModified(false);
    families.remove();
    EXPECT_EQ(hooks.rebuilt, 3);
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FT_FAMILIES")), 0);
    // Detached because the counter lives on this test's stack and ends with it.
    db->setHooks(nullptr);
}

TEST_F(CatalogTest, ModelRowsBelongToTheCurrentFamily)
{
    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (1, 'A')"));
    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (2, 'B')"));
    exec(QStringLiteral("set generator GEN_TOTALTYP_ID to 30"));
    db->qryFamily().reopen();
    // Locating GENERIC 2 puts that family in focus; the stored row 31|2|M1 shows the model takes
    // its GENERIC from here, not from setValue.
    ASSERT_TRUE(db->qryFamily().locate(QStringLiteral("GENERIC"), 2));
    ASSERT_TRUE(db->OpenModels(2));
    db->setDatabaseModified(false);
    RowSet& models = db->qryTotalTyp();
    models.append();
    models.setValue(QStringLiteral("NAME"), QStringLiteral("M1"));
    models.setValue(QStringLiteral("BARCODE"), QStringLiteral("12?4"));
    models.setValue(QStringLiteral("GENERIC"), 1); // overruled by the family in focus
    models.post();
    EXPECT_EQ(rows(QStringLiteral("select TOTALTYP, GENERIC, NAME, BARCODE from TOTALTYP")),
              QStringList{QStringLiteral("31|2|M1|12?4")});
    EXPECT_TRUE(db->databaseModified());
    db->setDatabaseModified(false);
    models.remove();
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TOTALTYP")), 0);
}

TEST_F(CatalogTest, NewProgramRowsGetTheCurrentToolAndAKeyFromTheGenerator)
{
    exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (4, 9, 'Press', 'Press')"));
    exec(QStringLiteral("set generator GEN_GWK_ID to 100"));
    // setCurrentTool supplies the TOOL an appended program receives; with GEN_GWK_ID at 100 the
    // key PROGRAM is 101, both present right after append.
    db->setCurrentTool(4);
    ASSERT_TRUE(db->OpenToolPrograms(4));
    db->setDatabaseModified(false);
    RowSet& programs = db->qryGWK();
    programs.append();
    EXPECT_EQ(programs.integer(QStringLiteral("TOOL")), 4);
    EXPECT_EQ(programs.integer(QStringLiteral("PROGRAM")), 101);
    programs.setValue(QStringLiteral("WKZGNR"), QStringLiteral("N1"));
    programs.setValue(QStringLiteral("DATEINAME"), QStringLiteral("prog.dat"));
    programs.post();
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(rows(QStringLiteral("select TOOL, PROGRAM, WKZGNR, DATEINAME, MODUS from GWK")),
              QStringList{QStringLiteral("4|101|N1|prog.dat|<null>")});
    db->setDatabaseModified(false);
    programs.remove();
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GWK")), 0);
}

// Three row sets in one test: a tool keyed from TOOL_GEN set to 0, so TOOL 1, a family member
// removed, and a target value edited through its part.
TEST_F(CatalogTest, ToolsFamilyMembersAndTargetValuesWriteTheirTables)
{
    exec(QStringLiteral("set generator TOOL_GEN to 0"));
    RowSet& tools = db->qryTool();
    db->setDatabaseModified(false);
    tools.append();
    tools.setValue(QStringLiteral("NAME"), QStringLiteral("Nutrunner"));
    tools.setValue(QStringLiteral("SHORT"), QStringLiteral("Nutrunner"));
    tools.setValue(QStringLiteral("TYP"), 9);
    tools.post();
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(rows(QStringLiteral("select TOOL, NAME, TYP from TOOL")), QStringList{QStringLiteral("1|Nutrunner|9")});

    addPart(7, QStringLiteral("Job"));
    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (1, 'F')"));
    exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (1, 7, 1)"));
    ASSERT_TRUE(db->OpenFamilyMembers(1));
    RowSet& members = db->qryFamGroup();
    ASSERT_EQ(members.recordCount(), 1);
    // SHORT comes from the member's PART row, since PARTGROUP was given only GENERIC, PART and
    // SEQ.
    EXPECT_EQ(members.text(QStringLiteral("SHORT")), QStringLiteral("Job"));
    db->setDatabaseModified(false);
    members.remove();
    EXPECT_TRUE(db->databaseModified());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PARTGROUP")), 0);

    exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (5, 'B1', 7, 1, 0)"));
    exec(QStringLiteral("insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                        "values (3, 10, 9, 11, 90, 80, 100, 0, 'Op')"));
    exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (1, 5, 'B1 x', 0, 3, 3)"));
    // The one target row for part 7 exists only through the BOLT and AKTION rows inserted above;
    // posting its T writes 12.5 into AKTION_01 row VAR1 3.
    ASSERT_TRUE(db->OpenTargetValues(7));
    RowSet& targets = db->qrySollWerte();
    ASSERT_EQ(targets.recordCount(), 1);
    targets.edit();
    targets.setValue(QStringLiteral("T"), 12.5);
    targets.post();
    EXPECT_EQ(rows(QStringLiteral("select VAR1, T, NAME from AKTION_01")), QStringList{QStringLiteral("3|12.5|Op")});
}
