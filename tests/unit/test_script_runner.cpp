/*
 * Tests ScriptRunner, which splits an SQL script into statements and executes them in a
 * transaction it is given. Each test gets its own copy of a suite-wide template database with
 * table T. SetUp connects to that copy and starts the connection's default transaction, which the
 * runner and the test's own queries share. rows() shows what that transaction sees, while
 * committedRows() reads through a second connection, which shows only committed data; comparing
 * the two tells pending work from committed work. runBoth runs one script through the isql-fb
 * process and through runFile into two new databases, then compares the results of catalog queries
 * on both.
 */
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbStatementCount.h"
#include "firebird/FbTransaction.h"
#include "script/ScriptRunner.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The station schema script compared against isql in StationSchemaFixture; its path is built from
// OGE_SOURCE_DIR at compile time.
const QString fixtureScript = QStringLiteral(OGE_SOURCE_DIR "/tests/fixtures/scripts/station_ddl.sql");

// The rows of a query as lines of '|'-separated texts.
QStringList rows(FbTransaction& tr, const QString& sql)
{
    return TestDatabase::queryRows(tr, sql);
}

// Returns -1 when no row comes back, so a failed count never matches an expected 0.
int count(FbTransaction& tr, const QString& table)
{
    FbStatement st(tr, QStringLiteral("select count(*) from ") + table);
    st.execute();
    return st.fetch() ? st.integer(0) : -1;
}

// Each test works on its own copy of one empty database with a table T.
class ScriptRunnerTest : public ::testing::Test
{
protected:
    // The template is built once per suite and only ever copied, never opened for writing. It is a
    // raw static pointer, so it is created here and deleted in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_template = new TestDatabase;
        s_template->create({QStringLiteral("create table T (A integer not null primary key, S varchar(40))")});
    }
    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    // The script directory is checked first; then a fresh copy of the template is connected and
    // its default transaction started, so every test begins with an active transaction for the
    // runner to write into.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_databases.freshCopy(s_template->path());
        m_conn = TestDatabase::connect(m_path);
        tr().start();
    }
    // m_conn is null when an assertion in SetUp returned before connecting. Rollback only runs
    // while the transaction is active, since some tests commit it themselves.
    void TearDown() override
    {
        if (m_conn) {
            if (tr().isActive())
                tr().rollback();
            m_conn->close();
        }
    }

    // The runner is built on this same transaction, so the test's queries see the runner's
    // uncommitted work.
    FbTransaction& tr() { return m_conn->defaultTransaction(); }

    // The values of T as seen by a new connection (what is committed).
    QStringList committedRows()
    {
        // A separate connection sees only committed rows. Its transaction is committed and the
        // connection closed on every call, so it never holds anything open across checks.
        auto other = TestDatabase::connect(m_path);
        FbTransaction& otherTr = other->defaultTransaction();
        otherTr.start();
        const QStringList result = rows(otherTr, QStringLiteral("select A, S from T order by A"));
        otherTr.commit();
        other->close();
        return result;
    }

    // EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in functions
    // returning void; a failed open is reported and the path is still returned.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static TestDatabase* s_template;
    // Holds the per-test copies of the template; m_path points at the one in use.
    TestDatabase m_databases;
    QTemporaryDir m_dir; // script files
    QString m_path;
    std::unique_ptr<FbConnection> m_conn;
};

TestDatabase* ScriptRunnerTest::s_template = nullptr;

// The ';' inside the string 'a;b' and in the comment line must not split statements, and 'it''s'
// is a doubled quote. The trailing select also counts as executed, giving 3.
TEST_F(ScriptRunnerTest, RunsStatementsInTheMainTransaction)
{
    ScriptRunner runner(tr());
    const ScriptResult result = runner.run(QStringLiteral(
        "insert into T values (1, 'a;b');\n-- comment ;\ninsert into T values (2, 'it''s');\nselect * from T;"));
    ASSERT_TRUE(result.ok) << result.message().toStdString();
    EXPECT_EQ(result.executed, 3);
    EXPECT_EQ(rows(tr(), QStringLiteral("select A, S from T order by A")),
              QStringList({QStringLiteral("1|a;b"), QStringLiteral("2|it's")}));
    EXPECT_TRUE(committedRows().isEmpty()); // nothing committed on its own
    EXPECT_TRUE(result.message().isEmpty());
}

// Whichever way a statement runs (data changes and definitions at once, the others
// prepared with their parameters and rows), it is counted, marks the transaction's work
// (a definition is committed on its own) and changes what it should.
TEST_F(ScriptRunnerTest, EveryKindOfStatementIsCountedAndMarksTheWork)
{
    // changes means the transaction's changeSerial must grow; pending means hasPendingWork is true
    // afterwards. A definition changes the serial but leaves nothing pending because it is
    // committed on its own. A select does neither. In the DELETE case the word RETURNING appears
    // only inside a string literal, and the case still expects an ordinary data change.
    const struct
    {
        const char* statement;
        bool changes;
        bool pending; // afterwards
        const char* rows; // of T afterwards
    } cases[] = {
        {"insert into T values (1, 'one')", true, true, "1|one"},
        {"update T set S = 'what?' where A = 1", true, true, "1|what?"},
        {"insert into T values (2, 'two') returning A", true, true, "1|what?,2|two"},
        {"delete from T where A = 2", true, true, "1|what?"},
        {"Insert into T values (3, 'Ma\xc3\x9f')", true, true, "1|what?,3|Ma\xc3\x9f"},
        {"DELETE from T where A = 3 and S <> 'RETURNING'", true, true, "1|what?"},
        {"select A from T", false, false, "1|what?"},
        {"create sequence G_SCRIPT", true, false, "1|what?"},
        {"set generator G_SCRIPT to 5", true, false, "1|what?"},
        {"update T set S = 'g' || gen_id(G_SCRIPT, 1)", true, true, "1|g6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // Committing at the start of each case keeps the previous case's pending work out of this
        // case's checks, and the assertion confirms the clean baseline.
        tr().commitRetaining();
        ASSERT_FALSE(tr().hasPendingWork());
        const quint64 serial = tr().changeSerial();
        // A global count of engine executions; each case must add exactly one, so no statement is
        // prepared and run twice.
        const quint64 executions = fbStatementExecutions();
        ScriptRunner runner(tr());
        const ScriptResult result = runner.run(QString::fromUtf8(c.statement) + QStringLiteral(";"));
        ASSERT_TRUE(result.ok) << result.message().toStdString();
        EXPECT_EQ(result.executed, 1);
        EXPECT_EQ(tr().hasPendingWork(), c.pending);
        EXPECT_EQ(fbStatementExecutions(), executions + 1);
        EXPECT_EQ(tr().changeSerial() > serial, c.changes);
        EXPECT_EQ(rows(tr(), QStringLiteral("select A, S from T order by A")).join(QLatin1Char(',')),
                  QString::fromUtf8(c.rows));
    }
}

TEST_F(ScriptRunnerTest, CommitAndRollbackActOnTheMainTransactionAndKeepItOpen)
{
    // The plain words, and with comments inside: the engine's reading of the statement
    // counts, not only its first words.
    const struct
    {
        const char* commit;
        const char* rollback;
        int first; // key of the first row
    } cases[] = {{"commit work", "rollback", 1}, {"commit /* now */ work", "rollback -- all of it\nwork", 11}};
    // Accumulates across cases, because each case's committed row stays in the database.
    QStringList committed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commit);
        ScriptRunner runner(tr());
        const int k = c.first;
        const ScriptResult result = runner.run(QStringLiteral("insert into T values (%1, 'kept');\n%2;\n"
                                                              "insert into T values (%3, 'undone');\n%4;\n"
                                                              "insert into T values (%5, 'pending');")
                                                   .arg(k)
                                                   .arg(QLatin1String(c.commit))
                                                   .arg(k + 1)
                                                   .arg(QLatin1String(c.rollback))
                                                   .arg(k + 2));
        ASSERT_TRUE(result.ok) << result.message().toStdString();
        EXPECT_EQ(result.executed, 5);
        // COMMIT and ROLLBACK in a script must leave the main transaction open for the statements
        // after them.
        ASSERT_TRUE(tr().isActive());
        committed << QStringLiteral("%1|kept").arg(k);
        EXPECT_EQ(committedRows(), committed);
        EXPECT_EQ(rows(tr(), QStringLiteral("select A from T where A >= %1 order by A").arg(k)),
                  QStringList({QString::number(k), QString::number(k + 2)}));
        // Drops the pending row k+2 and keeps the transaction open for the next case. The
        // unchanged committed rows show that k+2 was never committed.
        tr().rollbackRetaining();
        EXPECT_EQ(committedRows(), committed);
    }
}

TEST_F(ScriptRunnerTest, ErrorStopsTheScriptAndNamesStatementAndLine)
{
    ScriptRunner runner(tr());
    const ScriptResult result = runner.run(QStringLiteral(
        "insert into T values (1, 'x');\ninsert into T values (2, 'y');\n\n"
        "insert into NO_SUCH_TABLE\n  values (3);\ninsert into T values (4, 'z');\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.executed, 2);
    EXPECT_EQ(result.errorLine, 4);
    EXPECT_EQ(result.errorStatement, QStringLiteral("insert into NO_SUCH_TABLE\n  values (3)"));
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("NO_SUCH_TABLE"))) << result.errorText.toStdString();
    EXPECT_TRUE(result.message().contains(QStringLiteral("line 4"))) << result.message().toStdString();
    EXPECT_TRUE(result.message().contains(result.errorStatement));
    // The statements before the error stay executed in the open transaction.
    ASSERT_TRUE(tr().isActive());
    EXPECT_EQ(count(tr(), QStringLiteral("T")), 2);
    tr().commit();
    EXPECT_EQ(committedRows(), QStringList({QStringLiteral("1|x"), QStringLiteral("2|y")}));
}

TEST_F(ScriptRunnerTest, UnterminatedStringRunsWhatPrecedesThenReportsIt)
{
    ScriptRunner runner(tr());
    const ScriptResult result = runner.run(QStringLiteral(
        "insert into T values (1, 'x');\ninsert into T values (2, 'y);\ninsert into T values (3, z);\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.executed, 1);
    EXPECT_EQ(result.errorLine, 2);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("Unterminated string")));
    EXPECT_EQ(result.errorStatement, QStringLiteral("insert into T values (2, 'y);\ninsert into T values (3, z);"));
    EXPECT_EQ(count(tr(), QStringLiteral("T")), 1);
}

TEST_F(ScriptRunnerTest, SetTermWithItsTerminatorForgottenIsAnErrorNotALostStatement)
{
    ScriptRunner runner(tr());
    const ScriptResult result = runner.run(QStringLiteral(
        "insert into T values (1, 'before');\nset term ^\ninsert into T values (2, 'swallowed');\n"
        "insert into T values (3, 'after')^\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorLine, 2);
    EXPECT_TRUE(result.message().contains(QStringLiteral("line 2"))) << result.message().toStdString();
    EXPECT_TRUE(result.message().contains(QStringLiteral("'swallowed'"))) << result.message().toStdString();
    EXPECT_EQ(rows(tr(), QStringLiteral("select A from T order by A")), QStringList({QStringLiteral("1")}));
}

TEST_F(ScriptRunnerTest, TrailingStatementWithoutTerminatorRuns)
{
    ScriptRunner runner(tr());
    // The last statement has no ';' before the end of the script and must still run, giving 2
    // rows.
    const ScriptResult result = runner.run(QStringLiteral("insert into T values (1, 'x');\ninsert into T values (2, 'y')\n"));
    ASSERT_TRUE(result.ok) << result.message().toStdString();
    EXPECT_EQ(count(tr(), QStringLiteral("T")), 2);
}

TEST_F(ScriptRunnerTest, TerminatorLeftChangedDoesNotLeakIntoTheNextRun)
{
    ScriptRunner runner(tr());
    // This first run switches the terminator to ^ and never switches it back. The second run on
    // the same runner must split on ';' again, which yields 2 statements and 3 rows in all.
    ScriptResult result = runner.run(QStringLiteral("set term ^ ;\ninsert into T values (1, 'x;y')^\n"));
    ASSERT_TRUE(result.ok) << result.message().toStdString();
    result = runner.run(QStringLiteral("insert into T values (2, 'a');\ninsert into T values (3, 'b');"));
    ASSERT_TRUE(result.ok) << result.message().toStdString();
    EXPECT_EQ(result.executed, 2);
    EXPECT_EQ(count(tr(), QStringLiteral("T")), 3);
}

TEST_F(ScriptRunnerTest, IsqlClientCommandsAreSkippedAndSqlSetCommandsSent)
{
    ScriptRunner runner(tr());
    // Six commands are expected to be skipped: the two SETs at the top, echo, list, stats and show
    // tables. Four are executed: create generator, set generator, set statistics and the insert.
    // The generator is set to 41 and gen_id adds 1, giving 42.
    const ScriptResult result = runner.run(QStringLiteral(
        "SET SQL DIALECT 1;\nSET NAMES WIN1252;\nset echo on;\nSET LIST ON;\nset stats on;\nshow tables;\n"
        "create generator G;\nset generator G to 41;\nset statistics index RDB$PRIMARY1;\n"
        "insert into T values (gen_id(G, 1), 'g');"));
    ASSERT_TRUE(result.ok) << result.message().toStdString();
    EXPECT_EQ(result.skipped, 6);
    EXPECT_EQ(result.executed, 4);
    EXPECT_EQ(rows(tr(), QStringLiteral("select A from T")), QStringList({QStringLiteral("42")}));
}

TEST_F(ScriptRunnerTest, ClientCommandsThatWouldSurpriseAreRefused)
{
    const QString refused[] = {
        QStringLiteral("create database '%1/other.fdb'").arg(m_dir.path()),
        QStringLiteral("connect '%1' user 'SYSDBA'").arg(m_path),
        QStringLiteral("set transaction read only"),
        QStringLiteral("set /* a comment */ transaction"),
        QStringLiteral("input '/etc/passwd'"),
        QStringLiteral("set sql dialect 3"),
    };
    for (const QString& statement : refused) {
        ScriptRunner runner(tr());
        const ScriptResult result = runner.run(QStringLiteral("insert into T values (1, 'x');\n") + statement
                                               + QStringLiteral(";\ninsert into T values (2, 'y');"));
        EXPECT_FALSE(result.ok) << statement.toStdString();
        EXPECT_EQ(result.executed, 1);
        EXPECT_EQ(result.errorLine, 2);
        EXPECT_TRUE(result.errorText.contains(QStringLiteral("not supported"))) << result.errorText.toStdString();
        EXPECT_EQ(count(tr(), QStringLiteral("T")), 1);
        // Drops row 1 between cases so that each case's count starts from an empty T.
        tr().rollbackRetaining();
    }
    // The refused CREATE DATABASE must not have created the file.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("other.fdb"))));
}

TEST_F(ScriptRunnerTest, ExitEndsTheScript)
{
    ScriptRunner runner(tr());
    // EXIT stops the script without an error, so the insert of row 2 never runs but the result is
    // still ok.
    const ScriptResult result = runner.run(QStringLiteral("insert into T values (1, 'x');\nexit;\ninsert into T values (2, 'y');"));
    ASSERT_TRUE(result.ok) << result.message().toStdString();
    EXPECT_EQ(count(tr(), QStringLiteral("T")), 1);
}

// Like isql (AUTODDL ON), a definition is committed so that the following statements can use it.
TEST_F(ScriptRunnerTest, DefinitionsAreUsableByTheNextStatements)
{
    ScriptRunner runner(tr());
    // The procedure body contains ';', so the terminator is switched to ^ for it and back
    // afterwards. P counts the rows of U inserted earlier in the same run, so the insert into T
    // selects N = 1.
    ScriptResult result = runner.run(QStringLiteral(
        "create table U (A integer);\ninsert into U values (1);\n"
        "set term ^ ;\ncreate procedure P returns (N integer) as begin select count(*) from U into :N; suspend; end^\n"
        "set term ; ^\ninsert into T select N, 'p' from P;"));
    ASSERT_TRUE(result.ok) << result.message().toStdString();
    EXPECT_EQ(rows(tr(), QStringLiteral("select A, S from T")), QStringList({QStringLiteral("1|p")}));

    // With AUTODDL OFF the new table is not usable before a COMMIT, as in isql.
    result = runner.run(QStringLiteral("set autoddl off;\ncreate table V (A integer);\ninsert into V values (1);"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorLine, 3);
}

TEST_F(ScriptRunnerTest, DefinitionRefusedAtCommitIsRolledBackAndTheTransactionStaysUsable)
{
    ScriptRunner runner(tr());
    // D gets the duplicate value 1 twice and is committed, so a later unique index on D(A) cannot
    // be built.
    ScriptResult result = runner.run(QStringLiteral(
        "create table D (A integer);\ninsert into D values (1);\ninsert into D values (1);\ncommit;"));
    ASSERT_TRUE(result.ok) << result.message().toStdString();

    result = runner.run(QStringLiteral("insert into T values (1, 'before');\ncreate unique index UX_D on D (A);\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorLine, 2);
    EXPECT_FALSE(result.errorText.isEmpty());
    ASSERT_TRUE(tr().isActive());
    EXPECT_EQ(rows(tr(), QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'UX_D'")),
              QStringList({QStringLiteral("0")}));
    // The work before the definition was committed before it.
    EXPECT_EQ(committedRows(), QStringList({QStringLiteral("1|before")}));
    // The main transaction must still accept a commit after the failed definition.
    EXPECT_NO_THROW(tr().commit());
}

TEST_F(ScriptRunnerTest, EmptyScriptIsAnError)
{
    ScriptRunner runner(tr());
    // A null string and a script of only whitespace, a comment and empty statements are both
    // reported as having no SQL statements.
    for (const QString& script : {QString(), QStringLiteral("  \n-- only a comment\n;;")}) {
        const ScriptResult result = runner.run(script);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.executed, 0);
        EXPECT_TRUE(result.errorText.contains(QStringLiteral("no SQL statements")));
    }
}

TEST_F(ScriptRunnerTest, ProgressIsReportedThrottledAndComplete)
{
    // 450 one-line inserts, enough to tell a throttled progress report from one call per
    // statement.
    QString script;
    for (int i = 1; i <= 450; ++i)
        script += QStringLiteral("insert into T values (%1, 'x');\n").arg(i);
    std::vector<std::pair<int, int>> calls;
    ScriptRunner runner(tr());
    // The callback is expected to start with (0, 450), end with (450, 450), be called fewer than
    // 450 times, and never go backwards.
    runner.setProgress([&calls](int done, int total) { calls.emplace_back(done, total); });
    const ScriptResult result = runner.run(script);
    ASSERT_TRUE(result.ok) << result.message().toStdString();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_LT(calls.size(), 450u);
    EXPECT_EQ(calls.front(), std::make_pair(0, 450));
    EXPECT_EQ(calls.back(), std::make_pair(450, 450));
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1].first, calls[i].first);
}

TEST_F(ScriptRunnerTest, FilesAreDecodedAsUtf8OrWindows1252)
{
    ScriptRunner runner(tr());
    // The first file is UTF-8 with a byte-order mark and a CRLF line end. The second holds the
    // same word in Windows-1252 bytes followed by a euro sign, which the expected rows below show
    // read back as "€".
    const QString utf8 = writeFile(QStringLiteral("utf8.sql"), "\xEF\xBB\xBFinsert into T values (1, 'Gr\xC3\xBC\xC3\x9F" "e');\r\n");
    const QString ansi = writeFile(QStringLiteral("ansi.sql"), "insert into T values (2, 'Gr\xFC\xDF" "e \x80');\n");
    // The third file is UTF-16 little-endian: an FF FE byte-order mark, then each character's low
    // byte followed by its high byte.
    QByteArray utf16Bytes("\xFF\xFE");
    for (QChar c : QString::fromUtf8("insert into T values (3, 'Grüße 16');"))
        utf16Bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const QString utf16 = writeFile(QStringLiteral("utf16.sql"), utf16Bytes);
    for (const QString& path : {utf8, ansi, utf16}) {
        const ScriptResult result = runner.runFile(path);
        ASSERT_TRUE(result.ok) << result.message().toStdString();
    }
    EXPECT_EQ(rows(tr(), QStringLiteral("select S from T order by A")),
              QStringList({QString::fromUtf8("Grüße"), QString::fromUtf8("Grüße €"), QString::fromUtf8("Grüße 16")}));
}

TEST_F(ScriptRunnerTest, FilesThatAreNotScriptsAreRefusedBeforeAnythingRuns)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"binary.sql", QByteArray("insert into T values (1, 'x');\n\0\x01\x02", 35), "not a text file"},
        {"empty.sql", QByteArray(), "is empty"},
    };
    ScriptRunner runner(tr());
    for (const Case& c : cases) {
        const ScriptResult result = runner.runFile(writeFile(QString::fromLatin1(c.name), c.bytes));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_TRUE(result.errorText.contains(QLatin1String(c.expected))) << result.errorText.toStdString();
        EXPECT_TRUE(result.errorText.contains(QString::fromLatin1(c.name)));
    }
    // A file that does not exist is reported as unreadable. The count of 0 shows that the valid
    // insert at the start of binary.sql never ran.
    const ScriptResult missing = runner.runFile(m_dir.filePath(QStringLiteral("missing.sql")));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.errorText.contains(QStringLiteral("Cannot read")));
    EXPECT_EQ(count(tr(), QStringLiteral("T")), 0);
}

// A script run by isql-fb into one new database and by the runner into another must
// leave the same objects and rows. Returns, per query, the rows of both databases.
struct Comparison
{
    // Rows per query from the database built by isql.
    std::vector<QStringList> isql;
    // Rows per query from the database built by ScriptRunner.
    std::vector<QStringList> ours;
    ScriptResult result;
};

// The isql database is created by isql itself through the piped "create database", so only its
// path is computed here, while the runner's database is made empty by TestDatabase. Closing the
// write channel ends isql's input, so it reaches exit and terminates; it is waited for up to 60
// seconds. Every query must return rows from the isql database, so an empty match on both sides
// cannot pass.
Comparison runBoth(const QString& scriptPath, const std::vector<QString>& queries)
{
    Comparison comparison;
    TestDatabase databases;
    const QString isqlDb = QDir(databases.directory()).filePath(QStringLiteral("isql.fdb"));
    const QString oursDb = databases.create();

    QProcess isql;
    isql.start(QStringLiteral(ISQL_FB), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                         QStringLiteral("-sql_dialect"), QStringLiteral("1")});
    isql.write(QStringLiteral("create database '%1';\ninput '%2';\nexit;\n").arg(isqlDb, scriptPath).toUtf8());
    isql.closeWriteChannel();
    EXPECT_TRUE(isql.waitForFinished(60000));
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();

    {
        auto conn = TestDatabase::connect(oursDb);
        conn->defaultTransaction().start();
        ScriptRunner runner(conn->defaultTransaction());
        comparison.result = runner.runFile(scriptPath);
        // The runner's work is committed so that the fresh connections below can see it.
        conn->defaultTransaction().commit();
        EXPECT_TRUE(conn->close().isEmpty());
    }

    for (const QString& path : {isqlDb, oursDb}) {
        // Chooses which side's vector this database's query results go into.
        auto& results = path == isqlDb ? comparison.isql : comparison.ours;
        auto conn = TestDatabase::connect(path);
        FbTransaction& tr = conn->defaultTransaction();
        tr.start();
        for (const QString& q : queries)
            results.push_back(rows(tr, q));
        tr.commit();
        conn->close();
    }
    for (size_t q = 0; q < queries.size(); ++q) {
        EXPECT_FALSE(comparison.isql[q].isEmpty()) << queries[q].toStdString();
        EXPECT_EQ(comparison.ours[q], comparison.isql[q]) << queries[q].toStdString();
    }
    return comparison;
}

TEST(ScriptRunnerVersusIsql, StationSchemaFixture)
{
    const std::vector<QString> queries = {
        QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"),
        QStringLiteral("select RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE from RDB$PROCEDURES order by 1"),
        QStringLiteral("select RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_SOURCE from RDB$TRIGGERS "
                       "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"),
        QStringLiteral("select RDB$FIELD_NAME from RDB$FIELDS where RDB$FIELD_NAME starting with 'DM_' order by 1"),
        QStringLiteral("select RDB$EXCEPTION_NAME, RDB$MESSAGE from RDB$EXCEPTIONS order by 1"),
        QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES where RDB$INDEX_NAME starting with 'IX_' order by 1"),
        QStringLiteral("select RDB$DESCRIPTION from RDB$RELATIONS where RDB$RELATION_NAME = 'STATION'"),
        QStringLiteral("select STATION_ID, NAME, NOTE, ACTIVE from STATION order by 1"),
        QStringLiteral("select LOG_ID, STATION_ID, MESSAGE from STATION_LOG order by 1"),
        QStringLiteral("select gen_id(GEN_STATION_LOG, 0) from RDB$DATABASE"),
    };
    // The expected counts are 4 skipped client commands, 3 user tables and 3 procedures, 7 STATION
    // rows and 8 STATION_LOG rows.
    const Comparison c = runBoth(fixtureScript, queries);
    ASSERT_TRUE(c.result.ok) << c.result.message().toStdString();
    EXPECT_EQ(c.result.skipped, 4);
    ASSERT_EQ(c.ours.size(), queries.size());
    EXPECT_EQ(c.ours[0].size(), 3); // STATION, STATION_LOG, ACTIVE_STATION
    EXPECT_EQ(c.ours[1].size(), 3); // ADD_STATION, COUNT_LOG, STATION_NAMES
    EXPECT_EQ(c.ours[7].size(), 7);
    EXPECT_EQ(c.ours[8].size(), 8);
}

// The declarations script of the engine's standard function library, as installed.
TEST(ScriptRunnerVersusIsql, InstalledFunctionLibraryScript)
{
    QString script;
    // Searches each directory under /usr/lib for the installed ib_udf.sql; if several match, the
    // last one listed wins, and the test fails when none is found.
    for (const QString& lib : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = QStringLiteral("/usr/lib/%1/firebird/3.0/UDF/ib_udf.sql").arg(lib);
        if (QFile::exists(candidate))
            script = candidate;
    }
    ASSERT_FALSE(script.isEmpty()) << "ib_udf.sql of firebird3.0-server-core not found";
    const std::vector<QString> queries = {
        QStringLiteral("select RDB$FUNCTION_NAME, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$RETURN_ARGUMENT "
                       "from RDB$FUNCTIONS order by 1"),
        QStringLiteral("select RDB$FUNCTION_NAME, RDB$ARGUMENT_POSITION, RDB$MECHANISM, RDB$FIELD_TYPE, "
                       "RDB$FIELD_LENGTH from RDB$FUNCTION_ARGUMENTS order by 1, 2"),
    };
    const Comparison c = runBoth(script, queries);
    ASSERT_TRUE(c.result.ok) << c.result.message().toStdString();
    ASSERT_EQ(c.ours.size(), queries.size());
    // Most declarations there are commented out (with their ';'); a handful are active.
    EXPECT_GE(c.ours[0].size(), 5);
}

} // namespace
