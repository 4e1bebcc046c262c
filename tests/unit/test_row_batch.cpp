// Rows written through FbRowBatch: every row's statements run in the order the rows were added,
// rows with NULL values included; the engine in this process gets one row per execution (a
// block of one slot, quick to prepare on a new connection), a server full blocks (few exchanges).
#include "FbFixture.h"
#include "FirebirdServer.h"

#include "firebird/FbRowBatch.h"

namespace {

constexpr int rowCount = 250;
const QString password = QStringLiteral("masterkey");

// 250 rows through a body of two statements; ADD_ITEM answers how many rows were there before,
// which shows the order the rows ran in. Answers the batch's rows per execution.
int writeRows(FbConnection& connection, FbTransaction& tr)
{
    FbRowBatch batch(connection, tr, {QStringLiteral("INTEGER"), QStringLiteral("VARCHAR(60)")},
                     QStringLiteral("execute procedure ADD_ITEM :V0, :V1 returning_values :C, :S; "
                                    "update ITEM set SMALLV = :C where ID = :V0;"),
                     {QStringLiteral("C INTEGER"), QStringLiteral("S VARCHAR(60)")});
    for (int id = 1; id <= rowCount; ++id)
        batch.add({id, id % 7 == 0 ? QVariant() : QVariant(QStringLiteral("Name %1").arg(id))});
    batch.finish();
    EXPECT_EQ(batch.written(), rowCount);
    return batch.rowsPerBatch();
}

QStringList expectedRows()
{
    QStringList rows;
    for (int id = 1; id <= rowCount; ++id)
        rows << QStringLiteral("%1|%2|%3").arg(id).arg(id % 7 == 0 ? QString() : QStringLiteral("Name %1").arg(id)).arg(id - 1);
    return rows;
}

QStringList storedRows(FbTransaction& tr)
{
    return TestDatabase::queryRows(tr, QStringLiteral("select ID, NAME, SMALLV from ITEM order by ID"));
}

// How many statements prepared on this attachment have a slot numbered `slot`.
int blocksWithSlot(FbConnection& connection, int slot)
{
    FbTransaction monitor(connection);
    monitor.start();
    FbStatement st(monitor, QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = "
                                           "current_connection and MON$SQL_TEXT containing ?"));
    st.setText(0, QStringLiteral("V0_%1 ").arg(slot));
    st.execute();
    const int count = st.fetch() ? st.integer(0) : -1;
    monitor.commit();
    return count;
}

int blocksOfMoreThanOneSlot(FbConnection& connection)
{
    return blocksWithSlot(connection, 1);
}

} // namespace

class FbRowBatchTest : public FbFixture
{
protected:
    // A fresh copy of the test database, given to the test's own server and attached through it.
    void attachThroughServer(const FirebirdServer& server, FbConnection& connection)
    {
        const QString path = m_copies.freshCopy(templatePath());
        ASSERT_TRUE(FirebirdServer::giveToServer(path));
        connection.setDatabaseName(server.databaseName(path));
        connection.setCredentials(QStringLiteral("SYSDBA"), password);
        connection.open();
    }
};

TEST_F(FbRowBatchTest, TheEngineInThisProcessWritesEveryRowInTheOrderAddedThroughABlockOfOneSlot)
{
    EXPECT_EQ(writeRows(*m_conn, tr()), 1);
    EXPECT_EQ(storedRows(tr()), expectedRows());
    EXPECT_EQ(blocksOfMoreThanOneSlot(*m_conn), 0);
}

TEST_F(FbRowBatchTest, AServerGetsTheSameRowsInFullBlocks)
{
    FirebirdServer server(password);
    if (!server.failure().isEmpty())
        GTEST_SKIP() << "Firebird server not available: " << server.failure().toStdString();
    FbConnection connection;
    ASSERT_NO_FATAL_FAILURE(attachThroughServer(server, connection));
    FbTransaction& remote = connection.defaultTransaction();
    remote.start();
    EXPECT_GT(writeRows(connection, remote), 50);
    EXPECT_EQ(storedRows(remote), expectedRows());
    EXPECT_EQ(blocksOfMoreThanOneSlot(connection), 1);
    remote.rollback();
    connection.close();
}

// A batch that does not fill a block gets one of the next power of two slots, quicker to
// prepare than the full one.
TEST_F(FbRowBatchTest, AServerGetsABlockSizedToRowsThatDoNotFillIt)
{
    FirebirdServer server(password);
    if (!server.failure().isEmpty())
        GTEST_SKIP() << "Firebird server not available: " << server.failure().toStdString();
    FbConnection connection;
    ASSERT_NO_FATAL_FAILURE(attachThroughServer(server, connection));
    FbTransaction& remote = connection.defaultTransaction();
    remote.start();
    FbRowBatch batch(connection, remote, {QStringLiteral("INTEGER"), QStringLiteral("VARCHAR(60)")},
                     QStringLiteral("insert into ITEM (ID, NAME) values (:V0, :V1);"));
    for (int id = 1; id <= 20; ++id)
        batch.add({id, QStringLiteral("Row %1").arg(id)});
    batch.finish();
    EXPECT_EQ(blocksWithSlot(connection, 31), 1);
    EXPECT_EQ(blocksWithSlot(connection, 32), 0);
    EXPECT_EQ(scalar(remote, QStringLiteral("select count(*) from ITEM")), 20);
    remote.rollback();
    connection.close();
}
