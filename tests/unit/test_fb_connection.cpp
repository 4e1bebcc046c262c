/*
 * Exercises FbConnection against real database files: creating and attaching, refused attaches and
 * the codes they carry, what close() does to the default and auxiliary transactions, and
 * statements that outlive their connection. Tests needing a schema use FbFixture, whose m_conn
 * arrives already open with its default transaction started, together with m_path, tr(), exec()
 * and scalar() over the ITEM table and the ADD_ITEM procedure. The other tests build connections
 * themselves through unopened() or TestDatabase. Leaks are judged from the engine's side by
 * counting rows in MON$STATEMENTS, MON$TRANSACTIONS and MON$ATTACHMENTS. The last tests cover the
 * code page used to turn column bytes into text, and the 8-byte creation stamp read through
 * FbDatabaseInfo.
 */
#include "FbFixture.h"
#include "firebird/FbDatabaseInfo.h"
#include "firebird/TextCodec.h"

#include <QDateTime>
#include <QThread>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>


namespace {

// Builds a connection that knows only its file and the SYSDBA credentials and is not yet attached,
// so each test chooses between create() and open() and can check the state before either call.
std::unique_ptr<FbConnection> unopened(const QString& path)
{
    auto conn = std::make_unique<FbConnection>();
    conn->setDatabaseName(path);
    conn->setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    return conn;
}

} // namespace

// create() both makes the file and leaves the connection attached, so the default transaction can
// start at once. The monitoring table then reports dialect 1 and 8192-byte pages, and it holds
// exactly one row.
TEST(FbConnection, CreatesDialectOneDatabaseWithPageSize8192)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.fdb"));
    auto conn = unopened(path);
    conn->create();
    EXPECT_TRUE(conn->isOpen());
    EXPECT_TRUE(QFile::exists(path));
    FbTransaction& tr = conn->defaultTransaction();
    tr.start();
    FbStatement st(tr, QStringLiteral("select MON$SQL_DIALECT, MON$PAGE_SIZE from MON$DATABASE"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(0), 1);
    EXPECT_EQ(st.integer(1), 8192);
    EXPECT_FALSE(st.fetch());
    // close() returns an empty string on success. It also ends the default transaction that was
    // started above, which is what the isActive check below relies on.
    EXPECT_EQ(conn->close(), QString());
    EXPECT_FALSE(conn->isOpen());
    EXPECT_FALSE(tr.isActive());

    conn->open(); // attaches again to the file just made
    EXPECT_TRUE(conn->isOpen());
    EXPECT_EQ(conn->close(), QString());
}

// create() refuses a path that already holds a database: it throws FbError, and the connection
// stays closed rather than attaching to the existing file.
TEST(FbConnection, CreateOverAnExistingFileFails)
{
    TestDatabase db;
    const QString path = db.create();
    auto conn = unopened(path);
    EXPECT_THROW(conn->create(), FbError);
    EXPECT_FALSE(conn->isOpen());
}

// Describes one way of making open() fail. It holds the name shown in the parameterized test, a
// function that builds the bad path, and what the resulting FbError must carry.
struct BadPathCase
{
    const char* name;
    // Makes the path to attach to inside `dir`.
    QString (*make)(const QTemporaryDir& dir);
    const char* textPart; // part of the engine's message
    // The status code expected from FbError::gdsCode(), given as one of FbError's named constants.
    long gdsCode;
};

// Lets GoogleTest print a case by its name instead of dumping the raw bytes of the struct, which
// holds a function pointer.
inline void PrintTo(const BadPathCase& c, std::ostream* os)
{
    *os << c.name;
}

class FbConnectionBadPath : public ::testing::TestWithParam<BadPathCase>
{
};

// Whatever the failure, the connection must end up closed. close() on it must still succeed with
// an empty result, and starting its default transaction must throw instead of working without an
// attachment.
TEST_P(FbConnectionBadPath, GivesEngineErrorWithoutCrash)
{
    QTemporaryDir dir;
    const BadPathCase& c = GetParam();
    const QString path = c.make(dir);
    auto conn = unopened(path);
    try {
        conn->open();
        // Reaching this line means the engine attached to a path that should have been refused.
        FAIL() << "attached to " << path.toStdString();
    } catch (const FbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String(c.textPart), Qt::CaseInsensitive)) << e.text().toStdString();
        EXPECT_EQ(e.gdsCode(), c.gdsCode);
        // An error raised by the engine carries a nonzero SQL code next to its status code. Errors
        // raised by the layer itself have gdsCode 0 instead, as EmptyNameIsRefusedByTheLayer
        // checks.
        EXPECT_NE(e.sqlCode(), 0);
    }
    EXPECT_FALSE(conn->isOpen());
    EXPECT_EQ(conn->close(), QString());
    EXPECT_THROW(conn->defaultTransaction().start(), FbError);
}

// The last argument names each instance after its name field, so a failure shows up as, for
// example, Paths/FbConnectionBadPath.Directory.
INSTANTIATE_TEST_SUITE_P(
    Paths, FbConnectionBadPath,
    ::testing::Values(
        BadPathCase{"MissingFile",
                    [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("missing.fdb")); },
                    "No such file or directory", FbError::IoError},
        BadPathCase{"NotADatabase",
                    [](const QTemporaryDir& d) {
                        // This file exists and can be read, so the engine fails on its content,
                        // with BadDatabaseFormat, rather than with the I/O error that the missing
                        // file gives.
                        const QString p = d.filePath(QStringLiteral("text.fdb"));
                        QFile f(p);
                        if (f.open(QIODevice::WriteOnly))
                            f.write(QByteArray(20000, 'x'));
                        return p;
                    },
                    "not a valid database", FbError::BadDatabaseFormat},
        BadPathCase{"Directory",
                    [](const QTemporaryDir& d) {
                        // mkpath creates a directory under the .fdb name. The path exists, but the
                        // engine cannot open it as a database file.
                        const QString p = d.filePath(QStringLiteral("folder.fdb"));
                        QDir().mkpath(p);
                        return p;
                    },
                    "Is a directory", FbError::IoError}),
    [](const ::testing::TestParamInfo<BadPathCase>& info) { return std::string(info.param.name); });

// An empty database name is caught before any engine call. The resulting error has gdsCode 0,
// which marks it as the layer's own.
TEST(FbConnection, EmptyNameIsRefusedByTheLayer)
{
    FbConnection conn;
    try {
        conn.open();
        FAIL();
    } catch (const FbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("no database name"), Qt::CaseInsensitive));
        EXPECT_EQ(e.gdsCode(), 0);
    }
    EXPECT_FALSE(conn.isOpen());
}

class FbConnectionTest : public FbFixture
{
};

// Row 1 goes through the fixture's default transaction and row 2 through a separately started
// auxiliary one. After close and reopen only row 1 is left, which shows close commits the first
// and rolls back the second.
TEST_F(FbConnectionTest, CloseCommitsTheDefaultTransactionAndRollsBackTheAuxiliary)
{
    exec(QStringLiteral("insert into ITEM (ID, NAME) values (1, 'kept')"));
    FbTransaction& aux = m_conn->auxTransaction();
    aux.start();
    {
        FbStatement st(aux, QStringLiteral("insert into ITEM (ID, NAME) values (2, 'dropped')"));
        st.execute();
    }
    EXPECT_EQ(m_conn->close(), QString());
    EXPECT_FALSE(tr().isActive());
    EXPECT_FALSE(aux.isActive());

    m_conn->open();
    tr().start();
    FbStatement st(tr(), QStringLiteral("select NAME from ITEM order by ID"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.text(0), QStringLiteral("kept"));
    EXPECT_FALSE(st.fetch());
}

// Sets up a write-write conflict. This connection takes its snapshot first, then a second
// connection commits a change to the same row, so the later update here has to be refused.
TEST_F(FbConnectionTest, UpdateConflictWithAnotherConnectionIsReported)
{
    exec(QStringLiteral("insert into ITEM (ID, NAME) values (1, 'a')"));
    // Committing row 1 first makes it visible to the other connection, so that connection can
    // update it.
    tr().commit();
    tr().start(); // snapshot taken before the other connection's change
    auto other = TestDatabase::connect(m_path);
    other->defaultTransaction().start();
    {
        FbStatement st(other->defaultTransaction(), QStringLiteral("update ITEM set NAME = 'b' where ID = 1"));
        st.execute();
    }
    EXPECT_EQ(other->close(), QString()); // commits the change
    try {
        // This update touches a row that was changed and committed after this transaction's
        // snapshot was taken, which the engine reports as an update conflict.
        exec(QStringLiteral("update ITEM set NAME = 'c' where ID = 1"));
        FAIL() << "expected an update conflict";
    } catch (const FbError& e) {
        // Told in plain words; the engine's text is kept beside it.
        EXPECT_TRUE(e.isLockConflict());
        EXPECT_TRUE(e.text().startsWith(QLatin1String("Another user is changing the same data"))) << e.text().toStdString();
        EXPECT_TRUE(e.engineText().contains(QLatin1String("update conflicts"), Qt::CaseInsensitive))
            << e.engineText().toStdString();
        // The status is the engine's deadlock code with SQL code -913, even though the engine's
        // own text speaks of update conflicts.
        EXPECT_EQ(e.gdsCode(), FbError::Deadlock);
        EXPECT_EQ(e.sqlCode(), -913);
    }
    // The failed statement leaves the transaction active, so close() still has a transaction to
    // end and must succeed.
    EXPECT_TRUE(tr().isActive());
    EXPECT_EQ(m_conn->close(), QString());
    EXPECT_FALSE(m_conn->isOpen());
}

// The fixture has already opened m_conn, so a second open() throws and the existing attachment
// stays in place.
TEST_F(FbConnectionTest, OpeningTwiceFails)
{
    EXPECT_THROW(m_conn->open(), FbError);
    EXPECT_TRUE(m_conn->isOpen());
}

// A cursor that has fetched a row and a statement with a bound parameter are held in unique_ptrs
// so they can outlive close() and later the connection object itself.
TEST_F(FbConnectionTest, StatementOutlivingTheClosedConnectionDoesNotCrash)
{
    exec(QStringLiteral("insert into ITEM (ID, NAME, NOTE) values (1, 'a', 'note')"));
    auto open = std::make_unique<FbStatement>(tr(), QStringLiteral("select ID, NOTE from ITEM"));
    open->execute();
    ASSERT_TRUE(open->fetch());
    auto prepared = std::make_unique<FbStatement>(tr(), QStringLiteral("update ITEM set NAME = ?"));
    prepared->setText(0, QStringLiteral("x"));

    // close() releases the engine handles of statements that are still alive. Afterwards the
    // cursor is neither open nor prepared, and every use of either statement throws FbError.
    EXPECT_EQ(m_conn->close(), QString());
    EXPECT_FALSE(open->isOpen());
    EXPECT_FALSE(open->isPrepared());
    EXPECT_THROW(open->fetch(), FbError);
    EXPECT_THROW(open->text(1), FbError);
    EXPECT_THROW(prepared->execute(), FbError);

    // The statement keeps working on the reopened connection once prepared again.
    m_conn->open();
    tr().start();
    // Reopening does not prepare the old statements again: execute() keeps throwing until
    // prepare() is called with the text, and the parameter is then set again before executing.
    EXPECT_THROW(prepared->execute(), FbError);
    prepared->prepare(QStringLiteral("update ITEM set NAME = ?"));
    prepared->setText(0, QStringLiteral("x"));
    prepared->execute();
    // The update has no where clause and the table holds only the one row inserted at the start,
    // hence exactly 1.
    EXPECT_EQ(prepared->affectedRows(), 1);

    m_conn.reset(); // the connection object and its transactions are gone
    EXPECT_THROW(prepared->execute(), FbError);
    // Destroying both statements after their connection object is gone must not crash.
    open.reset();
    prepared.reset();
}

// The engine's own view of what this connection holds: statements and transactions.
static std::pair<int, int> engineHandles(FbConnection& conn)
{
    FbTransaction probe(conn); // a new snapshot sees the current monitoring data
    probe.start();
    // counts[0] receives the statement count and counts[1] the transaction count, in the same
    // order as the two queries.
    int counts[2] = {};
    const char* sql[2] = {"select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = CURRENT_CONNECTION",
                          "select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = CURRENT_CONNECTION"};
    for (int i = 0; i < 2; ++i) {
        FbStatement st(probe, QLatin1String(sql[i]));
        st.execute();
        // EXPECT is used rather than ASSERT because GoogleTest's ASSERT cannot appear in a
        // function that returns a value. If no row comes back, the count stays 0.
        EXPECT_TRUE(st.fetch());
        counts[i] = st.integer(0);
    }
    // Committing ends the probe before the pair is returned, so the probe is not counted by the
    // next call.
    probe.commit();
    return {counts[0], counts[1]};
}

// Each round leaves three kinds of handles behind: an open cursor with an unread row in its own
// transaction, a procedure call whose output row is never fetched, and a statement whose prepare
// failed. After ten rounds the engine must count the same statements and transactions as before.
TEST_F(FbConnectionTest, ReleasesEveryStatementAndTransaction)
{
    exec(QStringLiteral("insert into ITEM (ID, NOTE) values (1, 'a')"));
    exec(QStringLiteral("insert into ITEM (ID, NOTE) values (2, 'b')"));
    // commitRetaining keeps the default transaction running, so the baseline already counts it and
    // the rounds can keep using it.
    tr().commitRetaining();
    const auto before = engineHandles(*m_conn);
    for (int round = 0; round < 10; ++round) {
        FbTransaction own(*m_conn);
        own.start();
        FbStatement sel(own, QStringLiteral("select ID, NOTE from ITEM order by ID"));
        sel.execute();
        ASSERT_TRUE(sel.fetch()); // left open, one row unread
        EXPECT_FALSE(sel.text(1).isEmpty());
        // IDs of 100 plus the round number stay clear of rows 1 and 2 and of each other, so
        // ADD_ITEM never repeats a key.
        FbStatement proc(tr(), QStringLiteral("execute procedure ADD_ITEM(?, ?)"));
        proc.setInt(0, 100 + round);
        proc.setText(1, QStringLiteral("n%1").arg(round));
        proc.execute(); // output row never fetched
        // The statement is created without text and then given SQL that cannot be prepared.
        // Whatever the failed prepare allocated must be released when it throws.
        FbStatement bad(tr());
        EXPECT_THROW(bad.prepare(QStringLiteral("select nothing from nowhere")), FbError);
    }
    EXPECT_EQ(engineHandles(*m_conn), before);
}

TEST_F(FbConnectionTest, ClosedConnectionsLeaveNoAttachment)
{
    // Counts user attachments, those with system flag 0, through a fresh probe transaction on each
    // call, so every count reflects the connections opened or closed since the last one.
    auto attachments = [&] {
        FbTransaction probe(*m_conn);
        probe.start();
        return scalar(probe, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0"));
    };
    const int before = attachments();
    {
        auto a = TestDatabase::connect(m_path);
        auto b = TestDatabase::connect(m_path);
        a->defaultTransaction().start();
        FbStatement st(a->defaultTransaction(), QStringLiteral("select ID from ITEM"));
        st.execute();
        b->auxTransaction().start();
        EXPECT_EQ(attachments(), before + 2);
        EXPECT_EQ(a->close(), QString()); // with an open cursor and a statement alive
    } // b is closed by its destructor, with its auxiliary transaction active
    // Both ways of ending must detach: the explicit close with a live statement, and the
    // destructor with an active transaction. That brings the count back to the baseline.
    EXPECT_EQ(attachments(), before);
}

// An unknown code page is refused and the default, windows-1252, stays in place. After switching
// to UTF-8, text goes in and comes out as UTF-8 bytes.
TEST_F(FbConnectionTest, CodePageOfTheConnectionIsUsedForText)
{
    EXPECT_THROW(m_conn->setCodePage(QStringLiteral("no-such-page")), FbError);
    EXPECT_EQ(m_conn->codec().codePage(), QStringLiteral("windows-1252"));
    m_conn->setCodePage(QStringLiteral("UTF-8"));
    const QString text = QString::fromUtf8("\u00e4\u20ac");
    FbStatement ins(tr(), QStringLiteral("insert into ITEM (ID, NAME) values (1, ?)"));
    ins.setText(0, text);
    ins.execute();
    FbStatement sel(tr(), QStringLiteral("select NAME from ITEM"));
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    // blob() hands back the raw column bytes, so with UTF-8 chosen they are the UTF-8 encoding:
    // the two characters here become five bytes, two for the umlaut and three for the euro sign.
    EXPECT_EQ(sel.blob(0), text.toUtf8());
    EXPECT_EQ(sel.text(0), text);
    // The code page is applied each time a column is read, so the row already fetched decodes
    // differently after the switch, without being fetched again.
    m_conn->setCodePage(QStringLiteral("windows-1252"));
    EXPECT_EQ(sel.text(0), QString::fromUtf8("\u00c3\u00a4\u00e2\u201a\u00ac")); // the UTF-8 bytes read as 1252
}

// create() makes a database and runs the given statements, and execute() runs further statements
// on a path. freshCopy() makes a separate file, which db.path() then points to. Emptying the copy
// leaves the original with its two rows.
TEST(TestDatabase, CreatesRunsStatementsAndCopies)
{
    TestDatabase db;
    const QString path = db.create({QStringLiteral("create table T (X integer)")});
    TestDatabase::execute(path, {QStringLiteral("insert into T values (1)"), QStringLiteral("insert into T values (2)")});
    const QString copy = db.freshCopy(path);
    EXPECT_NE(copy, path);
    EXPECT_EQ(db.path(), copy);
    TestDatabase::execute(copy, {QStringLiteral("delete from T")});
    auto count = [](const QString& p) {
        auto conn = TestDatabase::connect(p);
        conn->defaultTransaction().start();
        FbStatement st(conn->defaultTransaction(), QStringLiteral("select count(*) from T"));
        st.execute();
        EXPECT_TRUE(st.fetch());
        return st.integer(0);
    };
    EXPECT_EQ(count(path), 2);
    EXPECT_EQ(count(copy), 0);
    // execute() reports a failing statement by throwing FbError.
    EXPECT_THROW(TestDatabase::execute(path, {QStringLiteral("insert into NOPE values (1)")}), FbError);
}

namespace {

// The creation time the monitoring table tells for the open database, and the one the
// stamp holds (the engine's days since 17 November 1858 and ten-thousandths of a second).
QDateTime monitoredCreation(FbConnection& conn)
{
    FbTransaction tr(conn);
    tr.start();
    FbStatement st(tr, QStringLiteral("select MON$CREATION_DATE from MON$DATABASE"));
    st.execute();
    // An empty result gives an invalid QDateTime, which the caller's isValid check catches.
    const QDateTime created = st.fetch() ? st.value(0).toDateTime() : QDateTime();
    // The cursor is closed before the commit, so the transaction ends with no open statement.
    st.close();
    tr.commit();
    return created;
}

QDateTime stampTime(const QByteArray& stamp)
{
    // Anything other than 8 bytes yields an invalid QDateTime, which then compares unequal to the
    // monitored time.
    if (stamp.size() != 8)
        return {};
    qint32 days = 0;
    quint32 ticks = 0;
    // Both halves are copied in the machine's byte order: the first four bytes are a signed day
    // count, the next four an unsigned time of day.
    std::memcpy(&days, stamp.constData(), 4);
    std::memcpy(&ticks, stamp.constData() + 4, 4);
    // Dividing by 10 turns ten-thousandths of a second into milliseconds and drops the last digit.
    // For example, 450000000 ticks become 45000000 ms, which is 12:30:00.
    return QDateTime(QDate(1858, 11, 17).addDays(days), QTime(0, 0).addMSecs(int(ticks / 10)));
}

} // namespace

// The stamp is read again for each open. It matches on a second read, cannot be read once the
// connection is closed, is equal for a byte copy of the file, and differs for a database created
// later, even when the same connection object creates it.
TEST(FbConnection, TheCreationStampIsTheDatabasesOwnAndReadAgainForEveryOpen)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.fdb"));
    const QString second = dir.filePath(QStringLiteral("second.fdb"));
    const QString copy = dir.filePath(QStringLiteral("copy.fdb"));
    auto conn = unopened(first);
    conn->create();
    conn->close();
    conn->open();
    // The stamp is read after a close and reopen, so the check covers a plain open and not only
    // the attachment that create() left behind.
    const QByteArray stamp = FbDatabaseInfo::creationStamp(*conn);
    ASSERT_EQ(stamp.size(), 8);
    const QDateTime created = monitoredCreation(*conn);
    ASSERT_TRUE(created.isValid());
    EXPECT_EQ(stampTime(stamp), created);
    EXPECT_EQ(FbDatabaseInfo::creationStamp(*conn), stamp);
    conn->close();
    EXPECT_THROW(FbDatabaseInfo::creationStamp(*conn), FbError);

    // A copy of the file is the same database; one created anew is another, also when the
    // same connection object opens it.
    ASSERT_TRUE(QFile::copy(first, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    conn->setDatabaseName(copy);
    conn->open();
    EXPECT_EQ(FbDatabaseInfo::creationStamp(*conn), stamp);
    conn->close();
    // A short pause, so that the second database's creation time, and with it its stamp, differs
    // from the first.
    QThread::msleep(5);
    conn->setDatabaseName(second);
    conn->create();
    conn->close();
    conn->open();
    const QByteArray other = FbDatabaseInfo::creationStamp(*conn);
    EXPECT_NE(other, stamp);
    EXPECT_EQ(stampTime(other), monitoredCreation(*conn));
    conn->close();
}
