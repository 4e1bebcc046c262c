/*
 * Tests the save-time checks of the station session and the helpers they use. Parameter tables pin
 * down SchemaUpgrade's barcode mask matching and overlap, where '?' and '_' in a mask stand for
 * one character. Session tests open a copy of basic.fdb, write rows through the main transaction,
 * call SaveChanges, read what the scripted prompt collected by kind, then look through the
 * auxiliary transaction to see what was committed. Further tests cover the GUID stamp file and
 * IDENT row, the auxiliary transaction after a failed end, and txQuery's statement pool and how it
 * marks the database modified.
 */
#include "SessionFixture.h"

#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/SchemaUpgrade.h"
#include "station/txQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <ostream>

namespace {

// Runs sql once in the session's main transaction, binding params by position; it commits nothing,
// so the rows stay pending.
void exec(TDBModule& db, const QString& sql, const QVariantList& params = {})
{
    FbStatement st(db.taGraficInterface(), sql);
    for (int i = 0; i < params.size(); ++i)
        st.setValue(i, params.at(i));
    st.execute();
}

} // namespace

// Two masks and whether some code could match both.
struct OverlapCase
{
    const char* a;
    const char* b;
    bool overlap;
};

// The case as the test list names it.
inline void PrintTo(const OverlapCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.a) << " ~ " << ::testing::PrintToString(c.b);
}

class BarcodeOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(BarcodeOverlap, WildcardsMatchAnyOneCharacter)
{
    const OverlapCase c = GetParam();
    EXPECT_EQ(SchemaUpgrade::BarcodeMasksOverlap(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.overlap)
        << c.a << " / " << c.b;
    // Overlap is checked in both orders, so it must be symmetric.
    EXPECT_EQ(SchemaUpgrade::BarcodeMasksOverlap(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.overlap);
}

// Lengths must be equal ('12?4' against '12345' fails), letters compare case-sensitively ('AB?'
// against 'ab1'), and 'Ä' counts as one character.
INSTANTIATE_TEST_SUITE_P(Table, BarcodeOverlap, ::testing::Values(
    OverlapCase{"12?4", "1234", true},
    OverlapCase{"12?4", "12345", false},
    OverlapCase{"1234", "1234", true},
    OverlapCase{"12_4", "1294", true},
    OverlapCase{"?___", "ABCD", true},
    OverlapCase{"1234", "1235", false},
    OverlapCase{"", "", true},
    OverlapCase{"AB?", "ab1", false},
    OverlapCase{"Ä?", "Äx", true}));

// A mask against a scanned code: only the mask's '?' and '_' stand for any character.
struct MatchCase
{
    const char* mask;
    const char* code;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.mask << '/' << c.code;
}

class BarcodeMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(BarcodeMatch, MaskSelectsCode)
{
    const MatchCase c = GetParam();
    EXPECT_EQ(SchemaUpgrade::BarcodeMaskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.code)), c.matches)
        << c.mask << " / " << c.code;
}

INSTANTIATE_TEST_SUITE_P(Table, BarcodeMatch, ::testing::Values(
    MatchCase{"AM200-____-S", "AM200-1234-S", true},
    MatchCase{"?M200-1234-_", "XM200-1234-V", true},   // wildcards at both ends
    MatchCase{"AM200-____-S", "AM200-1234-V", false},  // the last literal differs
    MatchCase{"BM200-____-S", "AM200-1234-S", false},  // the first literal differs
    MatchCase{"AM200-____-S", "AM200-1234-", false},   // one character short
    MatchCase{"AM200-____-S", "AM200-1234-SX", false}, // one character more
    MatchCase{"AM200-____", "AM200-1234-S", false},    // a mask is no prefix
    MatchCase{"????", "????", true},
    MatchCase{"12?4", "1?34", false},                  // the code's '?' is a plain character
    MatchCase{"12_4", "12_4", true},
    MatchCase{"ab-??", "ab-12", true},                 // case as the masks store it
    MatchCase{"ab-??", "AB-12", false},
    MatchCase{"AB-??", "ab-12", false},
    MatchCase{"Ä-ß?é", "Ä-ßxé", true},                 // letters of the code page beyond ASCII
    MatchCase{"Ä-ß?é", "ä-ßxé", false},
    MatchCase{"Ä-ß?é", "A-ßxé", false},
    MatchCase{"€-?", "€-7", true},
    MatchCase{"_", "Ö", true},
    MatchCase{"", "", true},
    MatchCase{"", "A", false},
    MatchCase{"A", "", false}));

class SaveChecksTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_TRUE(open(copyOf(QStringLiteral("basic.fdb"))));
        // Drops what opening the copy prompted, so each test sees only its own messages.
        prompt.clear();
    }
};

TEST_F(SaveChecksTest, DuplicateToolNameStopsTheSaveAndKeepsChangesPending)
{
    // Two tools whose names differ only in letter case and a trailing blank.
    exec(*db, QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (1, 9, ?, ?)"), {QStringLiteral("Press A"), QStringLiteral("Press A")});
    exec(*db, QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (2, 9, ?, ?)"), {QStringLiteral("press a "), QStringLiteral("press a")});
    db->setDatabaseModified(true);
    // The save refuses, reporting the clash under the second tool's spelling, and leaves the
    // database marked modified.
    EXPECT_FALSE(db->SaveChanges());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error),
              QStringList{QStringLiteral("Tool  multiple definition: 'press a'. Please configure unique tool names only!")});
    EXPECT_TRUE(db->databaseModified());

    // Nothing was committed: a rollback removes both tools.
    db->taGraficInterface().rollbackRetaining();
    txQuery count(QStringLiteral("select count(*) from TOOL"));
    // Zero tools after the rollback shows the failed save committed nothing.
    EXPECT_EQ(count.integer(0), 0);
}

TEST_F(SaveChecksTest, OverlappingMasksAreReportedInOneWarningAndTheSaveGoesOn)
{
    // Family names with an apostrophe and a non-ASCII letter, which the warning must show as
    // stored.
    exec(*db, QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (1, ?)"), {QStringLiteral("Motor's")});
    exec(*db, QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (2, ?)"), {QStringLiteral("Gehäuse")});
    // M1 '12?4' overlaps G1 '1234' and M2 '1234'; G2 '12345' is longer and overlaps none.
    const QStringList rows[] = {
        {QStringLiteral("1"), QStringLiteral("M1"), QStringLiteral("12?4")},
        {QStringLiteral("2"), QStringLiteral("G1"), QStringLiteral("1234")},
        {QStringLiteral("2"), QStringLiteral("G2"), QStringLiteral("12345")},
        {QStringLiteral("1"), QStringLiteral("M2"), QStringLiteral("1234")},
    };
    for (const QStringList& r : rows)
        exec(*db, QStringLiteral("insert into TOTALTYP (GENERIC, NAME, BARCODE) values (?, ?, ?)"),
             {r[0].toInt(), r[1], r[2]});
    db->setDatabaseModified(true);
    // Overlaps only warn: the save succeeds and clears the modified flag.
    EXPECT_TRUE(db->SaveChanges());
    EXPECT_FALSE(db->databaseModified());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Message), QStringList());
    const QStringList messages = prompt.texts(ScriptedPrompt::Kind::Warning);
    ASSERT_EQ(messages.size(), 1);
    const QString& m = messages.first();
    // A single warning lists each overlapping pair as family/type: 'mask' lines.
    EXPECT_TRUE(m.startsWith(QStringLiteral("identical barcodes:\n  "))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("  Motor's/M1: '12?4'\n  Gehäuse/G1: '1234'"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("Gehäuse/G1: '1234'\n  Motor's/M2: '1234'"))) << m.toStdString();
    // The longer mask is in no pair and so not in the message.
    EXPECT_FALSE(m.contains(QStringLiteral("12345")));
}

TEST_F(SaveChecksTest, StampThatCannotBeWrittenIsReportedAndIdentStays)
{
    const QString realName = db->databaseName();
    // Sets IDENT.GUID to a known value and commits it.
    db->BeginTmpTransaction();
    {
        FbStatement before(db->TmpTransaction(), QStringLiteral("update IDENT set GUID = 'before'"));
        before.execute();
    }
    db->EndTmpTransaction(true);
    // A database name whose directory does not exist, so the stamp cannot place its file.
    db->setDatabaseName(QStringLiteral("stationhost:/no/such/dir/line1.fdb"));
    SchemaUpgrade stamp(*db);
    EXPECT_FALSE(stamp.StampDatabaseGuid());
    // The real name is restored before the read below.
    db->setDatabaseName(realName);
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).first(), QStringLiteral("GUID save:  Error 2"));
    db->BeginTmpTransaction();
    {
        FbStatement ident(db->TmpTransaction(), QStringLiteral("select GUID from IDENT"));
        ident.execute();
        ASSERT_TRUE(ident.fetch());
        // The failed stamp left the IDENT row as it was.
        EXPECT_EQ(ident.text(0), QStringLiteral("before"));
    }
    db->EndTmpTransaction(false);
}

TEST_F(SaveChecksTest, StampRowHeldByTheMainTransactionDoesNotFreezeTheSave)
{
    // The stamp of the open could not be written (GUID.txt cannot be created beside the
    // database), so the main transaction still sees the latest stamp row, and a statement of
    // the SQL window (or a script without COMMIT) changes it there. The stamp's own
    // transaction cannot have the row until the main one commits, which comes after the stamp.
    const QString path = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("held.fdb"));
    const QString guid = QFileInfo(path).dir().filePath(QStringLiteral("GUID.txt"));
    QFile::remove(guid);
    // A directory in place of GUID.txt stops the stamp file from being created when the database
    // opens.
    ASSERT_TRUE(QDir().mkdir(guid));
    ASSERT_TRUE(open(path));
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList{QStringLiteral("GUID save:  Error 21")});
    prompt.clear();
    // Removing it lets later stamps write the file again.
    ASSERT_TRUE(QDir().rmdir(guid));

    // The main transaction now holds an uncommitted change to the IDENT row.
    exec(*db, QStringLiteral("update IDENT set GUID = 'typed'"));
    exec(*db, QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (77, 'pending')"));
    db->setDatabaseModified(true);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(db->SaveChanges());
    // The stamp must give up on the held row rather than wait: the whole save stays under five
    // seconds.
    EXPECT_LT(timer.elapsed(), 5000);
    // The stamp's failure is shown, and the save goes on.
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << prompt.texts().join('|').toStdString();
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).first().startsWith(
        QStringLiteral("The save stamp was not written: another transaction is changing the row of IDENT")))
        << prompt.texts().join('|').toStdString();
    EXPECT_FALSE(db->databaseModified());
    // The auxiliary transaction the stamp used is left inactive.
    EXPECT_FALSE(db->TmpTransaction().isActive());
    db->BeginTmpTransaction();
    {
        FbStatement read(db->TmpTransaction(),
                         QStringLiteral("select (select GUID from IDENT), (select NAME from FT_FAMILIES where GENERIC = 77) "
                                        "from RDB$DATABASE"));
        read.execute();
        ASSERT_TRUE(read.fetch());
        // The save committed both pending changes of the main transaction.
        EXPECT_EQ(read.text(0), QStringLiteral("typed"));
        EXPECT_EQ(read.text(1), QStringLiteral("pending"));
    }
    db->EndTmpTransaction(true);

    // With the row free again, the next save stamps as before.
    prompt.clear();
    // Once committed, the row is free and a second save stamps without any message.
    EXPECT_TRUE(db->SaveChanges());
    EXPECT_EQ(prompt.texts(), QStringList());
}

TEST_F(SaveChecksTest, AuxiliaryTransactionEndsInactiveAlsoWhenItsRollbackFails)
{
    // The session's attachment is cut from a second one: commit and rollback both fail.
    db->BeginTmpTransaction();
    int attachment = 0;
    {
        FbStatement id(db->TmpTransaction(), QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
        id.execute();
        ASSERT_TRUE(id.fetch());
        // The attachment id of this session, so that another connection can cut it.
        attachment = id.integer(0);
    }
    {
        FbConnection other;
        other.setDatabaseName(db->databaseName());
        other.setCredentials(settings.USER, settings.PASSWORD);
        other.open();
        other.defaultTransaction().start();
        // Deleting the MON$ATTACHMENTS row ends the session's attachment on the server.
        FbStatement cut(other.defaultTransaction(), QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"));
        cut.setInt(0, attachment);
        cut.execute();
        other.defaultTransaction().commit();
        other.close();
    }
    // The commit fails on the cut attachment, and EndTmpTransaction still leaves the transaction
    // inactive.
    db->EndTmpTransaction(true);
    EXPECT_FALSE(db->TmpTransaction().isActive());
    // The failed commit is shown; the next begin is not refused as "already active".
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    // The next begin must fail for the lost attachment, not because the old transaction still
    // counts as active.
    try {
        db->BeginTmpTransaction();
        ADD_FAILURE() << "a transaction started on a cut attachment";
    } catch (const FbError& error) {
        EXPECT_FALSE(error.text().contains(QStringLiteral("already active"))) << error.text().toStdString();
    }
    db->closeConnection();
}

TEST(GuidFile, LiesBesideTheDatabase)
{
    EXPECT_EQ(SchemaUpgrade::guidFilePath(QStringLiteral("127.0.0.1:/data/line1.fdb")), QStringLiteral("/data/GUID.txt"));
    EXPECT_EQ(SchemaUpgrade::guidFilePath(QStringLiteral("127.0.0.1:D:\\data\\line1.fdb")), QStringLiteral("D:\\data\\GUID.txt"));
    EXPECT_EQ(SchemaUpgrade::guidFilePath(QStringLiteral("/srv/x.fdb")), QStringLiteral("/srv/GUID.txt"));
    EXPECT_EQ(SchemaUpgrade::guidFilePath(QStringLiteral("host:/srv/x.fdb")), QStringLiteral("host:/srv/GUID.txt"));
}

class StatementPoolTest : public SaveChecksTest {};

// Four txQuery objects are held at once; the fifth finds no free statement and throws, and the
// four earlier ones still read 1 + 2 + 3 + 4 = 10.
TEST_F(StatementPoolTest, FifthStatementFindsThePoolEmptyAndTheFirstFourStayUsable)
{
    txQuery a(QStringLiteral("select 1 from RDB$DATABASE"));
    txQuery b(QStringLiteral("select 2 from RDB$DATABASE"));
    txQuery c(QStringLiteral("select 3 from RDB$DATABASE"));
    txQuery d(QStringLiteral("select 4 from RDB$DATABASE"));
    try {
        txQuery e(QStringLiteral("select 5 from RDB$DATABASE"));
        FAIL() << "a fifth statement ran";
    } catch (const FbError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("txQuery pool is empty!"));
    }
    EXPECT_EQ(a.integer(0) + b.integer(0) + c.integer(0) + d.integer(0), 10);
}

TEST_F(StatementPoolTest, FailedStatementsDoNotExhaustThePool)
{
    // A failing statement returns its slot: ten failures in a row still leave room for the query
    // after them.
    for (int i = 0; i < 10; ++i)
        EXPECT_THROW(txQuery(QStringLiteral("select nonsense from nowhere")), FbError);
    txQuery ok(QStringLiteral("select count(*) from RDB$DATABASE"));
    EXPECT_EQ(ok.integer(0), 1);
}

TEST_F(StatementPoolTest, OnlyStatementsOtherThanSelectMarkTheDatabaseModified)
{
    struct Case { const char* sql; bool marks; };
    // Leading whitespace and letter case do not hide a select; an insert whose rows come from a
    // select still marks.
    const Case cases[] = {
        {"  \t\n select count(*) from TOOL", false},
        {"SeLeCt count(*) from TOOL", false},
        {"update TOOL set PRG = 0 where TOOL = -1", true},
        {"delete from TOOL where TOOL = -1", true},
        {"insert into IDENT (GUID) select GUID from IDENT where 1 = 0", true},
        {"ALTER TABLE TOOL ADD XTRA INTEGER", true},
        {"CREATE TABLE XTAB (A INTEGER)", true},
        {"DROP TABLE XTAB", true},
    };
    for (const Case& c : cases) {
        db->setDatabaseModified(false);
        txQuery q(QString::fromLatin1(c.sql));
        EXPECT_EQ(db->databaseModified(), c.marks) << c.sql;
        // The created table is committed before the DROP TABLE case runs.
        if (QByteArray(c.sql).startsWith("CREATE"))
            db->taGraficInterface().commitRetaining();
    }
    // normalised strips leading blanks, tabs and line breaks.
    EXPECT_EQ(txQuery::normalised(QStringLiteral(" \t\r\n select 1")), QStringLiteral("select 1"));
}

TEST_F(SaveChecksTest, ASaveAddsTheStampRowTheDatabaseLacks)
{
    // The row deleted by another program (committed before this save).
    db->BeginTmpTransaction();
    {
        FbStatement remove(db->TmpTransaction(), QStringLiteral("delete from IDENT"));
        remove.execute();
    }
    db->EndTmpTransaction(true);

    // Two saves: the first must add the missing IDENT row, and the second must update it without
    // adding another.
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(db->SaveChanges());
        EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();
        QFile guid(QFileInfo(db->databaseName()).dir().filePath(QStringLiteral("GUID.txt")));
        ASSERT_TRUE(guid.open(QIODevice::ReadOnly));
        // The file's text, with zero characters removed, is what IDENT.GUID must hold.
        const QString written = QString::fromLocal8Bit(guid.readAll()).remove(QChar(0));
        db->BeginTmpTransaction();
        {
            FbStatement ident(db->TmpTransaction(), QStringLiteral("select GUID from IDENT"));
            ident.execute();
            ASSERT_TRUE(ident.fetch());
            EXPECT_EQ(ident.text(0), written);
            EXPECT_FALSE(ident.fetch()); // one row, also after the next save
        }
        db->EndTmpTransaction(false);
    }
}
