/*
 * Checks what opening a database file through the session does. The schema is upgraded, saved and
 * stamped. Orphaned rows are removed once, and a second open changes nothing. Unusable files give
 * the no-connection message with the engine's text, and a failed upgrade leaves the file exactly
 * as it was. Each test opens a copied file through the fixture's open and then queries through the
 * session's main transaction with the helpers below. Whole states are compared as one text built
 * by summaryOf, read either through the session or through a connection of its own.
 */
#include "SessionFixture.h"
#include "TestDatabase.h"

#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/SchemaUpgrade.h"
#include "station/txQuery.h"

#include <QFileInfo>

namespace {

// Returns the first column of the first row, read through the session's main transaction, so it
// also sees changes the session has not saved yet; a query that yields no row gives -1, which no
// count(*) check here expects.
int scalar(TDBModule& db, const QString& sql)
{
    FbStatement st(db.taGraficInterface(), sql);
    st.execute();
    return st.fetch() ? st.integer(0) : -1;
}

// Executes a statement that returns nothing inside the session's main transaction; nothing here
// commits, so the change stays pending until the session saves it.
void run(TDBModule& db, const QString& sql)
{
    FbStatement st(db.taGraficInterface(), sql);
    st.execute();
}

// The rows of a query as "a|b|c" texts.
QStringList rowsOf(FbTransaction& tr, const char* sql)
{
    // The SQL texts here are plain ASCII literals, so reading them as Latin-1 gives the same
    // characters.
    return TestDatabase::queryRows(tr, QString::fromLatin1(sql));
}

// What the upgrade and the clean-up change, as one comparable text: the metadata (with the
// widths of the columns), the seeded tool types, the orphans.
QString summaryOf(FbTransaction& tr)
{
    // The rows of every query are appended in the order the queries are listed, so two summaries
    // are equal only if every part matches.
    QStringList out;
    // Each query orders its own rows, so equal database states always give equal text. coalesce
    // falls back to the byte length for columns without a character length, so every column shows
    // a width. Counts stand for the orphan tables, and PARTGROUP is listed in full so that
    // renumbered positions show up.
    for (const char* sql : {
             "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 order by 1",
             "select trim(r.RDB$RELATION_NAME) || '.' || trim(r.RDB$FIELD_NAME) || ' ' || "
             "coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) from RDB$RELATION_FIELDS r "
             "join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$SYSTEM_FLAG = 0 order by 1",
             "select trim(RDB$FIELD_NAME) from RDB$FIELDS where RDB$SYSTEM_FLAG = 0 "
             "and RDB$FIELD_NAME not starting with 'RDB$' order by 1",
             "select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where RDB$SYSTEM_FLAG = 0 order by 1",
             "select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$SYSTEM_FLAG = 0 order by 1",
             "select FID || ' ' || NAME from TT_TOOLTYPE order by FID",
             "select count(*) from TT_PARAMS",
             "select count(*) from SEQPART", "select count(*) from PARTCODE", "select count(*) from AKTION_02",
             "select count(*) from BOLT", "select GENERIC || ' ' || PART || ' ' || SEQ from PARTGROUP order by 1"})
        out << rowsOf(tr, sql);
    // Joined with newlines, a difference anywhere shows as one mismatch of the whole text.
    return out.join(QLatin1Char('\n'));
}

// Reads through the session's own transaction, so the summary includes anything the session has
// done but not yet committed.
QString metadataSummary(TDBModule& db)
{
    return summaryOf(db.taGraficInterface());
}

// The summary of a database file with its save stamp, read through a connection of its own.
QString fileSummary(const QString& path)
{
    // A separate connection sees only what is committed in the file, independent of the session.
    // The IDENT stamp is appended so that a stamp written by an open also changes the result.
    auto conn = TestDatabase::connect(path);
    conn->defaultTransaction().start();
    const QString summary = summaryOf(conn->defaultTransaction()) + QLatin1Char('\n')
        + rowsOf(conn->defaultTransaction(), "select GUID from IDENT").join(QLatin1Char('\n'));
    conn->defaultTransaction().commit();
    conn->close();
    return summary;
}

} // namespace

class SessionOpenTest : public SessionTest {};

TEST_F(SessionOpenTest, BaseDatabaseIsUpgradedSavedAndStamped)
{
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    ASSERT_TRUE(open(path)) << prompt.texts().join('|').toStdString();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();
    // Expects the open's own changes (upgrade, clean-up, stamp) to be saved already, not left
    // pending for the user.
    EXPECT_FALSE(db->databaseModified());

    SchemaUpgrade probe(*db);
    for (const char* table : {"TT_JOB_PARAMS", "TT_TASK_PARAMS", "TT_ACTION_PARAMS"})
        EXPECT_TRUE(probe.TableExists(QString::fromLatin1(table))) << table;
    EXPECT_TRUE(probe.ColumnExists(QStringLiteral("AKTION_02"), QStringLiteral("STATION")));
    EXPECT_TRUE(probe.ColumnExists(QStringLiteral("AKTION"), QStringLiteral("DESC")));
    EXPECT_FALSE(probe.ColumnExists(QStringLiteral("AKTION"), QStringLiteral("NOPE")));
    EXPECT_TRUE(probe.ProcedureExists(QStringLiteral("ADD_AKTION")));
    EXPECT_TRUE(probe.ProcedureExists(QStringLiteral("COPY_FAMILY_MOD")));
    EXPECT_FALSE(probe.ProcedureExists(QStringLiteral("COPY_FAMILY")));
    // Tool types 6, 7, 8 and 9 are seeded, so exactly four rows fall in the range.
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from TT_TOOLTYPE where FID between 6 and 9")), 4);
    // Exactly one index segment on AKTION.VAR2 means the index exists once, not twice.
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from RDB$INDEX_SEGMENTS s join RDB$INDICES i on "
                                         "i.RDB$INDEX_NAME = s.RDB$INDEX_NAME where i.RDB$RELATION_NAME = 'AKTION' "
                                         "and s.RDB$FIELD_NAME = 'VAR2'")), 1);
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from TT_PARAMS where TOOLTYPE_ID = 6")), 2);
    // The CODE column of PARTCODE is expected at 64 characters after the upgrade.
    EXPECT_EQ(scalar(*db, QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f "
                                         "on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = 'PARTCODE' "
                                         "and r.RDB$FIELD_NAME = 'CODE'")), 64);

    // The stamp is the same text in GUID.txt (with a closing zero byte) and in IDENT.
    QFile guid(QFileInfo(path).dir().filePath(QStringLiteral("GUID.txt")));
    ASSERT_TRUE(guid.open(QIODevice::ReadOnly));
    const QByteArray bytes = guid.readAll();
    // The file must end in a zero byte; the comparison below drops it with left(size - 1), so a
    // 10-byte file is compared as its first 9 bytes.
    ASSERT_TRUE(bytes.endsWith('\0'));
    // The stamp was committed on its own: a new transaction sees it.
    db->TmpTransaction().start();
    {
        FbStatement ident(db->TmpTransaction(), QStringLiteral("select GUID from IDENT"));
        ident.execute();
        ASSERT_TRUE(ident.fetch());
        EXPECT_EQ(ident.text(0).toLocal8Bit(), bytes.left(bytes.size() - 1));
        EXPECT_FALSE(ident.text(0).isEmpty());
    }
    // Ends the separate transaction used only to read the stamp.
    db->TmpTransaction().commit();

    // ADD_AKTION works at once after the open.
    FbStatement add(db->taGraficInterface(), QStringLiteral("execute procedure ADD_AKTION ?, ?, ?, ?, ?, ?"));
    add.setInt(0, 1); add.setInt(1, 2); add.setInt(2, 2); add.setInt(3, 0);
    add.setText(4, QStringLiteral("B1 final torque")); add.setText(5, QString());
    add.execute();
    // The procedure returns a row; the test requires only that its first value is positive.
    ASSERT_TRUE(add.fetch());
    EXPECT_GT(add.integer(0), 0);
}

TEST_F(SessionOpenTest, OlderDatabaseIsUpgradedAndCleanedOnceAndASecondOpenCreatesNothing)
{
    const QString path = copyOf(QStringLiteral(OGE_FIXTURE_DIR "/old.fdb"));
    ASSERT_TRUE(open(path)) << prompt.texts().join('|').toStdString();
    SchemaUpgrade probe(*db);
    EXPECT_FALSE(probe.ProcedureExists(QStringLiteral("COPY_FAMILY")));
    EXPECT_TRUE(probe.TableExists(QStringLiteral("TT_ACTION_PARAMS")));
    // The upgrade removes the tool type named SALTUS from the older database.
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from TT_TOOLTYPE where NAME = 'SALTUS'")), 0);

    // Each entry pairs a label, printed on failure, with a count of the rows the clean-up must
    // have removed; every count must be 0.
    struct Orphans { const char* what; const char* count; };
    const Orphans orphans[] = {
        {"links to missing entries", "select count(*) from SEQPART where part not in (select part from part)"},
        {"barcodes of missing entries", "select count(*) from PARTCODE where part not in (select part from part)"},
        {"tool rows without action", "select count(*) from aktion_02 where Var2 not in (select var2 from aktion)"},
        {"tasks with marker size 0", "select count(*) from BOLT b where exists (select bolt from bolts_position p "
                                     "where p.bolt = b.bolt and Ratio = 0)"},
        {"family members with entry 0", "select count(*) from PARTGROUP where PART = 0"},
        {"family members of missing entries", "select count(*) from PARTGROUP g where not exists "
                                              "(select p.part from part p where p.part = g.part)"},
    };
    for (const Orphans& o : orphans)
        EXPECT_EQ(scalar(*db, QString::fromLatin1(o.count)), 0) << o.what;
    // Removing a member closes the gap in its family's positions.
    FbStatement gaps(db->taGraficInterface(),
                     QStringLiteral("select GENERIC, count(*), max(SEQ) from PARTGROUP group by GENERIC"));
    gaps.execute();
    // With positions numbered from 1 without gaps, a family's member count equals its highest SEQ:
    // members at 1 and 2 give 2 and 2, while a gap such as 1 and 3 gives 2 against 3.
    while (gaps.fetch())
        EXPECT_EQ(gaps.integer(1), gaps.integer(2)) << "family " << gaps.integer(0);

    // Everything that points at something stays: a clean-up that emptied the tables would
    // remove the orphans too.
    FbTransaction& tr = db->taGraficInterface();
    EXPECT_EQ(rowsOf(tr, "select PART, NODE from PART order by PART"), (QStringList{"1|0", "2|1"}));
    EXPECT_EQ(rowsOf(tr, "select PART, ROOT, SEQ from SEQPART order by ROOT"), (QStringList{"1|0|1", "2|1|1"}));
    EXPECT_EQ(rowsOf(tr, "select PART, SEQ, CODE, GENERIC from PARTCODE"), (QStringList{"2|1|AB_1|1"}));
    EXPECT_EQ(rowsOf(tr, "select VAR2, PROGRAM from AKTION_02"), (QStringList{"70|3"}));
    EXPECT_EQ(rowsOf(tr, "select AKTION, BOLT, VAR1 from AKTION"), (QStringList{"200|20|70"}));
    EXPECT_EQ(rowsOf(tr, "select ABLAUF, AKTION from ABLAUF"), (QStringList{"1|200"}));
    EXPECT_EQ(rowsOf(tr, "select VAR1, NAME from AKTION_01"), (QStringList{"70|M8"}));
    EXPECT_EQ(rowsOf(tr, "select GENERIC, NAME, BARCODE from TOTALTYP"), (QStringList{"1|Model|12??"}));
    EXPECT_EQ(rowsOf(tr, "select GENERIC, NAME from FT_FAMILIES"), (QStringList{"1|Family"}));
    EXPECT_EQ(rowsOf(tr, "select TOOL, NAME from TOOL"), (QStringList{"1|Tool 1"}));
    EXPECT_EQ(rowsOf(tr, "select FID, NAME from TT_TOOLTYPE order by FID"),
              (QStringList{"1|Screwdriver", "6|KEY INPUT", "7|MODBUS TOOLS", "8|BARCODE", "9|CUSTOM TOOL"}));
    // The task whose marker has size 0 goes; its marker row stays, and so does the other task.
    EXPECT_EQ(rowsOf(tr, "select BOLT, PART, SEQ from BOLT"), (QStringList{"20|2|1"}));
    EXPECT_EQ(rowsOf(tr, "select BOLT, RATIO from BOLTS_POSITION order by BOLT"), (QStringList{"20|20", "21|0"}));
    // The members of the family that exist keep their order, without the gaps of the two removed.
    EXPECT_EQ(rowsOf(tr, "select GENERIC, PART, SEQ from PARTGROUP order by SEQ"), (QStringList{"1|2|1", "1|1|2"}));

    // Taken after the first open's clean-up. A second open that ran any step again and added a
    // table, column, seeded row or change of positions would change this text.
    const QString before = metadataSummary(*db);
    ASSERT_TRUE(open(path));
    EXPECT_EQ(metadataSummary(*db), before);
    // The second open leaves nothing to save.
    EXPECT_FALSE(db->databaseModified());
}

TEST_F(SessionOpenTest, TaskWithMarkerSizeZeroStaysWithItsPropertiesWhileActionsPointAtIt)
{
    const QString path = copyOf(QStringLiteral(OGE_FIXTURE_DIR "/old.fdb"));
    ASSERT_TRUE(open(path)) << prompt.texts().join('|').toStdString();
    // Job 2 gets task 30 with a marker of size 0, an action in the sequence and properties;
    // task 20 (marker size 20) and the job get properties as well.
    for (const char* sql : {
             "insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (30, 'S3', 2, 2, 0)",
             "insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (30, 0.2, 0.3, 0)",
             "insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (300, 30, 'S3 final torque', 0, 70, 70)",
             "insert into ABLAUF (ABLAUF, AKTION) values (2, 300)",
             "insert into TT_JOB_PARAMS values (2, 'colour', 'red')",
             "insert into TT_TASK_PARAMS values (20, 'length', '16')",
             "insert into TT_TASK_PARAMS values (30, 'length', '12')",
             "insert into TT_ACTION_PARAMS values (20, 0, 'speed', 'slow')",
             "insert into TT_ACTION_PARAMS values (30, 0, 'speed', 'fast')"})
        run(*db, QString::fromLatin1(sql));
    // The rows went in through raw statements, so the test marks the session modified itself
    // before saving.
    db->setDatabaseModified(true);
    ASSERT_TRUE(db->SaveChanges());

    // Reopening runs the clean-up again, now on rows that were saved before it.
    ASSERT_TRUE(open(path)) << prompt.texts().join('|').toStdString();
    FbTransaction& tr = db->taGraficInterface();
    // Task 21 (size 0, no action) went with the first open; task 30 has an action pointing at it.
    EXPECT_EQ(rowsOf(tr, "select BOLT from BOLT order by BOLT"), (QStringList{"20", "30"}));
    EXPECT_EQ(rowsOf(tr, "select TASK, NAME, VAL from TT_TASK_PARAMS order by TASK"),
              (QStringList{"20|length|16", "30|length|12"}));
    EXPECT_EQ(rowsOf(tr, "select TASK, STEP, NAME, VAL from TT_ACTION_PARAMS order by TASK"),
              (QStringList{"20|0|speed|slow", "30|0|speed|fast"}));
    EXPECT_EQ(rowsOf(tr, "select JOB, NAME, VAL from TT_JOB_PARAMS"), (QStringList{"2|colour|red"}));
    EXPECT_EQ(rowsOf(tr, "select AKTION, BOLT from AKTION order by AKTION"), (QStringList{"200|20", "300|30"}));
    EXPECT_EQ(rowsOf(tr, "select ABLAUF, AKTION from ABLAUF order by ABLAUF"), (QStringList{"1|200", "2|300"}));
    // Marker rows stay for task 21, which is gone, and for task 30, whose marker has size 0 but
    // which an action still points at.
    EXPECT_EQ(rowsOf(tr, "select BOLT, RATIO from BOLTS_POSITION order by BOLT"),
              (QStringList{"20|20", "21|0", "30|0"}));
}

TEST_F(SessionOpenTest, UnusableFilesGiveNoConnectionWithTheEngineText)
{
    QFile junk(dirPath(QStringLiteral("junk.fdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 8192 bytes of one repeated value: a file with a database name but no database content.
    junk.write(QByteArray(8192, '\x5a'));
    junk.close();
    // A directory named like a database file is the third unusable path.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.fdb"));

    // The three paths are a file of junk, a path where nothing exists, and a directory.
    for (const QString& path : {dirPath(QStringLiteral("junk.fdb")), dirPath(QStringLiteral("missing.fdb")),
                                dirPath(QStringLiteral("folder.fdb"))}) {
        // Cleared for each path, so the single error counted belongs to this open.
        prompt.clear();
        EXPECT_FALSE(open(path)) << path.toStdString();
        ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << path.toStdString();
        const QString text = prompt.texts(ScriptedPrompt::Kind::Error).first();
        EXPECT_TRUE(text.startsWith(QStringLiteral("No connection to the database!\n"))) << text.toStdString();
        // A message longer than the fixed first line means the engine's own text was appended
        // after it.
        EXPECT_GT(text.size(), QStringLiteral("No connection to the database!\n").size()) << path.toStdString();
    }
}

TEST_F(SessionOpenTest, AFailedOpenRollsTheWholeUpgradeBack)
{
    // Each database is broken through a connection of its own, so that the open that fails
    // is the first one: the steps before the failing one (property tables, index, new
    // columns, the wider barcode column, procedures, the first seeded tool type, the
    // removal of SALTUS) have run when the error comes, and none of them may stay.
    struct Case
    {
        const char* what;
        const char* from;
        const char* breakIt;
    };
    // Each case names a statement that makes one upgrade step fail, applied to the current or to
    // the older fixture.
    const Case cases[] = {
        {"tool type 7 named MODBUS", "basic.fdb", "insert into TT_TOOLTYPE values (7, 'MODBUS', NULL, 'Type=MODBUS')"},
        {"tool type 7 named MODBUS, older level", OGE_FIXTURE_DIR "/old.fdb",
         "insert into TT_TOOLTYPE values (7, 'MODBUS', NULL, 'Type=MODBUS')"},
        {"no domain ITEM_NAME", "basic.fdb", "drop domain ITEM_NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own copy, named from its label: "no domain ITEM_NAME" becomes
        // "no_domain_ITEM_NAME.fdb".
        const QString path = copyOf(QString::fromLatin1(c.from), QString::fromLatin1(c.what).replace(' ', '_') + ".fdb");
        {
            auto conn = TestDatabase::connect(path);
            conn->defaultTransaction().start();
            FbStatement(conn->defaultTransaction(), QString::fromLatin1(c.breakIt)).execute();
            // Committed, so the file is already broken before the session first opens it.
            conn->defaultTransaction().commit();
            conn->close();
        }
        // Taken after the breaking change and before the open, so only what the failed open left
        // behind can differ.
        const QString before = fileSummary(path);
        prompt.clear();

        EXPECT_FALSE(open(path));
        // A failed upgrade gives exactly one error, "Corrupted database!", and not the
        // no-connection message.
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList{QStringLiteral("Corrupted database!")});
        EXPECT_FALSE(db->isConnected());
        // The summary, including the IDENT stamp, must equal the one taken before: nothing from
        // the steps that ran before the failure and no new stamp may stay in the file.
        EXPECT_EQ(fileSummary(path), before);
    }
}
