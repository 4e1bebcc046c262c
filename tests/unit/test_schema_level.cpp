// The level of the databases the build makes: basic.fdb holds the base schema and nothing
// of what the editor adds at open; the older-level fixture holds what the clean-up at
// open must remove.
#include "SchemaTestDb.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace {

using Rows = SchemaTestDb::Rows;
using TextRows = SchemaTestDb::TextRows;

// Wraps a Latin-1 C string as a QString so fixed statements can have their %1 filled in by arg().
QString sql(const char* text)
{
    return QString::fromLatin1(text);
}

// Path of the base database in the directory given at build time by OGE_PROGRAM_DIR.
QString basicDb()
{
    return QStringLiteral(OGE_PROGRAM_DIR "/basic.fdb");
}

// Gives 1 if the table exists and 0 if not. The name is spliced into a quoted literal and must be
// spelled as stored, so unquoted names go in upper case.
int relationCount(SchemaTestDb& db, const char* name)
{
    return db.scalar(QStringLiteral("SELECT count(RDB$RELATION_NAME) FROM RDB$RELATIONS  WHERE RDB$RELATION_NAME = '%1' ")
                         .arg(QLatin1String(name)));
}

// Gives 1 if the table has the column and 0 if not, with the same spelling rule as relationCount.
int columnCount(SchemaTestDb& db, const char* table, const char* column)
{
    return db.scalar(QStringLiteral("SELECT count(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                                    "AND RDB$FIELD_NAME = '%2'")
                         .arg(QLatin1String(table), QLatin1String(column)));
}

// Gives 1 if the procedure exists and 0 if not.
int procedureCount(SchemaTestDb& db, const char* name)
{
    return db.scalar(QStringLiteral("SELECT count(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES  WHERE RDB$PROCEDURE_NAME = '%1'")
                         .arg(QLatin1String(name)));
}

TEST(BaseSchema, IsDialectOneWithPageSize8192AndCharsetNone)
{
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db.rows(sql("select MON$SQL_DIALECT, MON$PAGE_SIZE from MON$DATABASE")), (Rows{{1, 8192}}));
    // RDB$CHARACTER_SET_NAME is fixed-width, so it is trimmed before comparing.
    EXPECT_EQ(db.text(sql("select RDB$CHARACTER_SET_NAME from RDB$DATABASE")).trimmed(), QStringLiteral("NONE"));
}

TEST(BaseSchema, HoldsEveryTableButNotWhatTheEditorAdds)
{
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    for (const char* table : {"PART", "SEQPART", "BOLT", "BOLTS_POSITION", "AKTION", "ABLAUF", "AKTION_01",
                              "AKTION_02", "FT_FAMILIES", "TOTALTYP", "PARTGROUP", "PARTCODE", "TOOL",
                              "TT_TOOLTYPE", "TT_PARAMS", "TT_VALUES", "GWK", "IDENT"})
        EXPECT_EQ(relationCount(db, table), 1) << table;
    // The property tables, AKTION_02.STATION, AKTION.DESC, ADD_AKTION and COPY_FAMILY_MOD all come
    // only from the upgrade at open.
    for (const char* table : {"TT_JOB_PARAMS", "TT_TASK_PARAMS", "TT_ACTION_PARAMS"})
        EXPECT_EQ(relationCount(db, table), 0) << table;
    EXPECT_EQ(columnCount(db, "AKTION_02", "STATION"), 0);
    EXPECT_EQ(columnCount(db, "AKTION", "DESC"), 0);
    for (const char* proc : {"COPY_PART", "CHANGE_SEQ", "CHANGE_BOLT_SEQ", "CHANGE_PARTSEQ_IN_FAMILY", "DEL_GROUP",
                             "GET_TOOLTYPE_INDEX"})
        EXPECT_EQ(procedureCount(db, proc), 1) << proc;
    for (const char* proc : {"ADD_AKTION", "COPY_FAMILY_MOD", "COPY_FAMILY"})
        EXPECT_EQ(procedureCount(db, proc), 0) << proc;
    // TT_TOOLTYPE starts empty; the upgrade test expects rows 6–9 after opening.
    EXPECT_EQ(db.scalar(sql("select count(*) from TT_TOOLTYPE")), 0);
    EXPECT_EQ(db.scalar(sql("select count(*) from IDENT")), 1);
}

TEST(BaseSchema, GeneratorsDomainAndNarrowBarcodeColumn)
{
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    for (const char* gen : {"GEN_PART_ID", "GEN_BOLT_ID", "GEN_AKTION_ID", "GEN_AKTION_01_ID", "GEN_FT_FAMILIES_ID",
                            "GEN_TOTALTYP_ID", "GEN_GWK_ID", "TOOL_GEN", "PARAMS_GEN"})
        EXPECT_EQ(db.scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(QLatin1String(gen))), 0) << gen;
    // VARCHAR (type 37) of 64 characters
    EXPECT_EQ(db.rows(sql("select RDB$FIELD_TYPE, RDB$CHARACTER_LENGTH from RDB$FIELDS where RDB$FIELD_NAME = 'ITEM_NAME'")),
              (Rows{{37, 64}}));
    // CODE is narrower than 64 at base level. The upgrade test stores a 64-character code, so the
    // upgrade must widen it.
    EXPECT_LT(db.scalar(sql("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f "
                            "on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                            "where r.RDB$RELATION_NAME = 'PARTCODE' and r.RDB$FIELD_NAME = 'CODE'")),
              64);
}

TEST(BaseSchema, KeysColumnOrderAndProcedureParameters)
{
    SchemaTestDb db(basicDb());
    ASSERT_TRUE(db.ok());
    TextRows keys;
    // Key segments come sorted by table and position, so the rows of one table follow each other.
    for (const auto& segment : db.textRows(sql(
             "select c.RDB$RELATION_NAME, s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c "
             "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
             "where c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' order by 1, s.RDB$FIELD_POSITION"))) {
        // A new table name starts a row, and further segments are appended with commas, for
        // example GWK gives "TOOL,PROGRAM".
        if (keys.empty() || keys.back()[0] != segment[0])
            keys.push_back({segment[0], segment[1]});
        else
            keys.back()[1] += "," + segment[1];
    }
    EXPECT_EQ(keys, (TextRows{{"AKTION", "AKTION"}, {"AKTION_01", "VAR1"}, {"BOLT", "BOLT"},
                              {"BOLTS_POSITION", "BOLT"}, {"FT_FAMILIES", "GENERIC"}, {"GWK", "TOOL,PROGRAM"},
                              {"PART", "PART"}, {"PARTCODE", "PART,SEQ,GENERIC"}, {"PARTGROUP", "GENERIC,PART"},
                              {"SEQPART", "PART,ROOT"}, {"TOOL", "TOOL"}, {"TOTALTYP", "TOTALTYP"},
                              {"TT_PARAMS", "FID"}, {"TT_TOOLTYPE", "FID"}, {"TT_VALUES", "PARAMID,TOOL_ID"}}));

    EXPECT_EQ(db.textRows(sql("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                              "'TT_TOOLTYPE' order by RDB$FIELD_POSITION")),
              (TextRows{{"FID"}, {"NAME"}, {"DESCRIPTION"}, {"SCRIPT"}}));

    // RDB$PARAMETER_TYPE is 0 for input and 1 for output, and RDB$SYSTEM_FLAG 0 keeps only
    // user-defined procedures.
    EXPECT_EQ(db.textRows(sql("select trim(RDB$PROCEDURE_NAME), RDB$PARAMETER_TYPE, trim(RDB$PARAMETER_NAME) "
                              "from RDB$PROCEDURE_PARAMETERS where RDB$SYSTEM_FLAG = 0 "
                              "order by 1, RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER")),
              (TextRows{{"CHANGE_BOLT_SEQ", "0", "NEW_SEQ"}, {"CHANGE_BOLT_SEQ", "0", "PART"},
                        {"CHANGE_BOLT_SEQ", "0", "BOLT"}, {"CHANGE_PARTSEQ_IN_FAMILY", "0", "FGENERIC"},
                        {"CHANGE_PARTSEQ_IN_FAMILY", "0", "FPART"}, {"CHANGE_PARTSEQ_IN_FAMILY", "0", "NEW_SEQ"},
                        {"CHANGE_SEQ", "0", "ROOT"}, {"CHANGE_SEQ", "0", "PART"}, {"CHANGE_SEQ", "0", "NEW_SEQ"},
                        {"COPY_PART", "0", "SRC_PART"}, {"COPY_PART", "0", "DEST_SHORT_NAME"},
                        {"COPY_PART", "1", "DEST_PART"}, {"DEL_GROUP", "0", "PART"}, {"DEL_GROUP", "0", "ROOT"},
                        {"DEL_GROUP", "0", "DELCASCADE"}, {"GET_TOOLTYPE_INDEX", "1", "ID"}}));
}

TEST(BaseSchema, TheEditorsUpgradeAddsWhatItsStatementsUse)
{
    // The true flag runs the editor's upgrade at open, and openMessages() must report nothing from
    // it.
    SchemaTestDb db(basicDb(), true);
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db.openMessages(), QStringList());
    EXPECT_EQ(db.textRows(sql("select FID, NAME from TT_TOOLTYPE order by FID")),
              (TextRows{{"6", "KEY INPUT"}, {"7", "MODBUS TOOLS"}, {"8", "BARCODE"}, {"9", "CUSTOM TOOL"}}));
    // Each of these inserts would fail at base level, because the column or table it writes does
    // not exist there.
    db.exec(sql("insert into AKTION_02 (VAR2,Tool,Program,Seq,Bit,Station) values (1,2,3,1,0,4)"));
    db.exec(sql("insert into TT_JOB_PARAMS values(1,'name','value')"));
    db.exec(sql("insert into TT_TASK_PARAMS values(1,'name','value')"));
    db.exec(sql("insert into TT_ACTION_PARAMS values(1,0,'name','value')"));
    db.exec(sql("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (1, 1, '"
                "1234567890123456789012345678901234567890123456789012345678901234', 1)"));
    EXPECT_EQ(db.rows(sql("select VAR2, STATION from AKTION_02")), (Rows{{1, 4}}));
    EXPECT_EQ(db.textRows(sql("select * from TT_ACTION_PARAMS")), (TextRows{{"1", "0", "name", "value"}}));
    // A 64-character code is stored whole after the upgrade.
    EXPECT_EQ(db.scalar(sql("select char_length(CODE) from PARTCODE")), 64);
    EXPECT_EQ(procedureCount(db, "ADD_AKTION"), 1);
    EXPECT_EQ(procedureCount(db, "COPY_FAMILY_MOD"), 1);
    // The sixth argument is the description, and the first output column is the new action's id.
    FbStatement add(db.tr(), sql("execute procedure ADD_AKTION 1, 2, 2, 0, 'S1 final torque', 'desc'"));
    add.execute();
    ASSERT_TRUE(add.fetch());
    EXPECT_EQ(db.textRows(QStringLiteral("select NAME, DESC from AKTION where AKTION = %1").arg(add.integer(0))),
              (TextRows{{"S1 final torque", "desc"}}));
}

// ------------------------------------------------------------------ older-level fixture

QString oldDb()
{
    // Path of the older-level fixture in the directory given at build time by OGE_FIXTURE_DIR.
    return QStringLiteral(OGE_FIXTURE_DIR "/old.fdb");
}

TEST(OldFixture, CarriesRetiredObjects)
{
    SchemaTestDb db(oldDb());
    ASSERT_TRUE(db.ok());
    // Holds the retired procedure COPY_FAMILY and a SALTUS tool type, and none of the upgrade's
    // additions.
    EXPECT_EQ(procedureCount(db, "COPY_FAMILY"), 1);
    EXPECT_EQ(procedureCount(db, "ADD_AKTION"), 0);
    EXPECT_EQ(db.scalar(sql("select count(*) from TT_TOOLTYPE where NAME = 'SALTUS'")), 1);
    EXPECT_EQ(relationCount(db, "TT_ACTION_PARAMS"), 0);
    EXPECT_EQ(columnCount(db, "AKTION_02", "STATION"), 0);
}

// One count per kind of orphan that the clean-up at open removes.
Rows orphanCounts(SchemaTestDb& db)
{
    // One count per kind: listings of missing parts, barcodes of missing parts, tool rows no
    // action names, tasks with a position of RATIO 0, family entries with PART 0, and family
    // entries of missing parts. The fixed order lets results be compared position by position.
    Rows counts;
    for (const char* count : {
             "select count(*) from SEQPART where PART not in (select PART from PART)",
             "select count(*) from PARTCODE where PART not in (select PART from PART)",
             "select count(*) from AKTION_02 where VAR2 not in (select VAR2 from AKTION)",
             "select count(*) from BOLT b where exists (select BOLT from BOLTS_POSITION p "
             "where p.BOLT = b.BOLT and RATIO = 0)",
             "select count(*) from PARTGROUP where PART = 0",
             "select count(*) from PARTGROUP g where g.PART <> 0 and not exists (select p.PART from PART p where p.PART = g.PART)"})
        counts.push_back({db.scalar(QString::fromLatin1(count))});
    return counts;
}

TEST(OldFixture, HoldsOneOrphanOfEachKindThatTheEditorsUpgradeRemoves)
{
    SchemaTestDb old(oldDb());
    ASSERT_TRUE(old.ok());
    // Exactly one orphan of each kind before the upgrade.
    EXPECT_EQ(orphanCounts(old), (Rows{{1}, {1}, {1}, {1}, {1}, {1}}));

    // Reopening with the upgrade must clear every orphan kind and remove both COPY_FAMILY and the
    // SALTUS tool type.
    SchemaTestDb upgraded(oldDb(), true);
    ASSERT_TRUE(upgraded.ok());
    EXPECT_EQ(upgraded.openMessages(), QStringList());
    EXPECT_EQ(orphanCounts(upgraded), (Rows{{0}, {0}, {0}, {0}, {0}, {0}}));
    EXPECT_EQ(procedureCount(upgraded, "COPY_FAMILY"), 0);
    EXPECT_EQ(upgraded.scalar(sql("select count(*) from TT_TOOLTYPE where NAME = 'SALTUS'")), 0);
}

} // namespace
