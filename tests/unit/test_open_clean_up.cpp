// The clean-up at every open removes exactly the rows that the plain deletes of orphans,
// run one after the other, remove: for each kind of orphan, for orphans that only appear once
// an earlier delete has run, for the NULLs that make a NOT IN remove nothing, and for a
// station without orphans.
#include "DatabaseDump.h"
#include "SessionFixture.h"
#include "TestDatabase.h"

#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

namespace {

// The orphans' deletes as one statement each, in their order: the reference.
const char* const plainDeletes[] = {
    "delete from SEQPART where part not in (select part from part)",
    "delete from PARTCODE where part not in (select part from part)",
    "delete from aktion_02 where Var2 not in (select var2 from aktion)",
    "delete from Bolt b where exists (select bolt from bolts_position p where p.bolt = b.bolt and Ratio = 0) "
    "and not exists (select 1 from AKTION a where a.BOLT = b.BOLT)",
    "delete from partgroup where part = 0",
    "delete from TT_JOB_PARAMS where JOB not in (select part from part)",
    "delete from TT_TASK_PARAMS where TASK not in (select bolt from bolt)",
    "delete from TT_ACTION_PARAMS where TASK not in (select bolt from bolt)",
    "delete from PARTCODE c where not exists (select 1 from FT_FAMILIES f where f.GENERIC = c.GENERIC)",
    "delete from PARTGROUP g where not exists (select 1 from FT_FAMILIES f where f.GENERIC = g.GENERIC)",
    "delete from TOTALTYP t where not exists (select 1 from FT_FAMILIES f where f.GENERIC = t.GENERIC)",
};

struct OrphanCase
{
    const char* name;
    QStringList statements; // run on the demo station after its first open
};

QMap<QString, QStringList> withoutStamp(QMap<QString, QStringList> rows)
{
    rows.remove(QStringLiteral("IDENT"));
    return rows;
}

} // namespace

class OpenCleanUp : public SessionTest, public ::testing::WithParamInterface<OrphanCase>
{
};

TEST_P(OpenCleanUp, RemovesTheRowsThePlainDeletesRemove)
{
    const QString opened = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("opened.fdb"));
    ASSERT_TRUE(open(opened)); // the schema is brought up to date once
    db->closeConnection();
    TestDatabase::execute(opened, GetParam().statements);
    const QString reference = dirPath(QStringLiteral("reference.fdb"));
    ASSERT_TRUE(QFile::copy(opened, reference));
    QFile::setPermissions(reference, QFile::ReadOwner | QFile::WriteOwner);
    const QMap<QString, QStringList> before = withoutStamp(dumpDatabase(opened));

    ASSERT_TRUE(open(opened)) << prompt.texts().join('|').toStdString();
    db->closeConnection();
    QStringList deletes;
    for (const char* sql : plainDeletes)
        deletes << QString::fromLatin1(sql);
    TestDatabase::execute(reference, deletes);

    const QMap<QString, QStringList> cleaned = withoutStamp(dumpDatabase(opened));
    const QMap<QString, QStringList> expected = withoutStamp(dumpDatabase(reference));
    ASSERT_EQ(cleaned.keys(), expected.keys());
    for (const QString& table : expected.keys())
        EXPECT_EQ(cleaned.value(table), expected.value(table)) << table.toStdString();
    if (!GetParam().statements.isEmpty() && !QString::fromLatin1(GetParam().name).startsWith(QLatin1String("Kept")))
        EXPECT_NE(cleaned, before) << "the case has an orphan to remove";
}

INSTANTIATE_TEST_SUITE_P(
    Orphans, OpenCleanUp,
    ::testing::Values(
        OrphanCase{"KeptCleanStation", {}},
        OrphanCase{"LinkAndBarcodeOfAMissingEntry",
                   {QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (99001, 0, 99, 0)"),
                    QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) "
                                   "select 99001, 1, 'X-1', min(GENERIC) from FT_FAMILIES")}},
        OrphanCase{"ToolRowsNoActionNames",
                   {QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) values (99002, 1, 1, 1, 0, 0)")}},
        // NOT IN against a list holding NULL is never true: the orphan stays.
        OrphanCase{"KeptToolRowsWhileAnActionHasNoVar2",
                   {QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) values (99002, 1, 1, 1, 0, 0)"),
                    QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) "
                                   "select 99003, min(BOLT), 'no var2', 0, 0, null from BOLT")}},
        OrphanCase{"EveryToolRowWhenNoActionIsLeft",
                   {QStringLiteral("delete from ABLAUF"), QStringLiteral("delete from AKTION")}},
        // The task goes, and with it in the same open its properties.
        OrphanCase{"TaskWithMarkerSize0AndItsProperties",
                   {QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) select 99004, 'S99', min(PART), 99, 0 "
                                   "from BOLT"),
                    QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (99004, 0.5, 0.5, 0)"),
                    QStringLiteral("insert into TT_TASK_PARAMS (TASK, NAME, VAL) values (99004, 'schraube', 'M6')"),
                    QStringLiteral("insert into TT_ACTION_PARAMS (TASK, STEP, NAME, VAL) values (99004, 0, 'hinweis', 'x')")}},
        OrphanCase{"PropertiesOfAMissingJobAndTask",
                   {QStringLiteral("insert into TT_JOB_PARAMS (JOB, NAME, VAL) values (99005, 'taktzeit', '1')"),
                    QStringLiteral("insert into TT_TASK_PARAMS (TASK, NAME, VAL) values (99006, 'schraube', 'M6')"),
                    QStringLiteral("insert into TT_ACTION_PARAMS (TASK, STEP, NAME, VAL) values (99006, 1, 'hinweis', 'y')")}},
        OrphanCase{"FamilyMemberWithEntry0",
                   {QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) select min(GENERIC), 0, 99 from FT_FAMILIES")}},
        OrphanCase{"RowsOfAMissingFamily",
                   {QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) select min(PART), 1, 'Y-1', 99007 "
                                   "from PART where NODE = 1"),
                    QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) select 99007, min(PART), 1 from PART"),
                    QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (99008, 99007, 'M', 'B')")}}),
    [](const ::testing::TestParamInfo<OrphanCase>& info) { return std::string(info.param.name); });
