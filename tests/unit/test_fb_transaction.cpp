#include "FbFixture.h"


class FbTransactionTest : public FbFixture
{
protected:
    int count() { return scalar(tr(), QStringLiteral("select count(*) from ITEM")); }

    void insert(int id)
    {
        FbStatement st(tr(), QStringLiteral("insert into ITEM (ID) values (?)"));
        st.setInt(0, id);
        st.execute();
    }
};

TEST_F(FbTransactionTest, DdlIsUsableAfterCommit)
{
    exec(QStringLiteral("create table EXTRA (X integer, LABEL varchar(20))"));
    // Before the commit the new table is not known to new statements' inserts.
    tr().commit();
    tr().start();
    FbStatement ins(tr(), QStringLiteral("insert into EXTRA (X, LABEL) values (?, ?)"));
    ins.setInt(0, 5);
    ins.setText(1, QStringLiteral("five"));
    ins.execute();
    FbStatement sel(tr(), QStringLiteral("select LABEL from EXTRA where X = 5"));
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.text(0), QStringLiteral("five"));
}

TEST_F(FbTransactionTest, CommitRetainingKeepsAnOpenCursorUsable)
{
    for (int id = 1; id <= 5; ++id)
        insert(id);
    tr().commit();
    tr().start();
    FbStatement sel(tr(), QStringLiteral("select ID, NOTE from ITEM order by ID"));
    sel.execute();
    FbStatement upd(tr(), QStringLiteral("update ITEM set NOTE = ? where ID = ?"));
    int seen = 0;
    while (sel.fetch()) {
        ++seen;
        EXPECT_EQ(sel.integer(0), seen);
        upd.setText(0, QStringLiteral("done %1").arg(seen));
        upd.setInt(1, sel.integer(0));
        upd.execute();
        tr().commitRetaining();
        EXPECT_TRUE(tr().isActive());
        EXPECT_TRUE(sel.isOpen());
    }
    EXPECT_EQ(seen, 5);
    // Committed: another connection sees every change.
    auto other = TestDatabase::connect(m_path);
    other->defaultTransaction().start();
    EXPECT_EQ(scalar(other->defaultTransaction(), QStringLiteral("select count(*) from ITEM where NOTE starting with 'done'")), 5);
}

TEST_F(FbTransactionTest, RollbackRetainingUndoesOnlyWorkSinceTheLastCommit)
{
    insert(1);
    tr().commitRetaining();
    insert(2);
    tr().commit();
    tr().start();
    insert(3);
    tr().commitRetaining();
    insert(4);
    insert(5);
    tr().rollbackRetaining();
    EXPECT_TRUE(tr().isActive());
    EXPECT_EQ(count(), 3);
    insert(6);
    tr().commit();
    tr().start();
    FbStatement st(tr(), QStringLiteral("select ID from ITEM order by ID"));
    st.execute();
    QList<int> ids;
    while (st.fetch())
        ids << st.integer(0);
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 6}));
}

TEST_F(FbTransactionTest, RollbackUndoesAndEndsTheTransaction)
{
    insert(1);
    tr().rollback();
    EXPECT_FALSE(tr().isActive());
    EXPECT_THROW(insert(2), FbError); // no active transaction
    tr().start();
    EXPECT_EQ(count(), 0);
}

TEST_F(FbTransactionTest, CommitClosesCursorsOfThatTransactionOnly)
{
    insert(1);
    insert(2);
    tr().commit();
    tr().start();
    FbTransaction& aux = m_conn->auxTransaction();
    aux.start();
    FbStatement mine(tr(), QStringLiteral("select ID from ITEM order by ID"));
    FbStatement theirs(aux, QStringLiteral("select ID from ITEM order by ID"));
    mine.execute();
    theirs.execute();
    ASSERT_TRUE(mine.fetch());
    ASSERT_TRUE(theirs.fetch());
    aux.commit();
    EXPECT_FALSE(theirs.isOpen());
    EXPECT_THROW(theirs.fetch(), FbError);
    EXPECT_THROW(theirs.integer(0), FbError);
    ASSERT_TRUE(mine.fetch());
    EXPECT_EQ(mine.integer(0), 2);
}

TEST_F(FbTransactionTest, StateErrors)
{
    EXPECT_THROW(tr().start(), FbError); // already active
    tr().commit();
    EXPECT_THROW(tr().commit(), FbError);
    EXPECT_THROW(tr().rollback(), FbError);
    EXPECT_THROW(tr().commitRetaining(), FbError);
    EXPECT_THROW(tr().rollbackRetaining(), FbError);
}

TEST_F(FbTransactionTest, AuxiliaryTransactionHasItsOwnSnapshot)
{
    FbTransaction& aux = m_conn->auxTransaction();
    aux.start();
    insert(1);
    EXPECT_EQ(scalar(aux, QStringLiteral("select count(*) from ITEM")), 0);
    tr().commit();
    // A snapshot keeps what it saw at its start.
    EXPECT_EQ(scalar(aux, QStringLiteral("select count(*) from ITEM")), 0);
    aux.commit();
    aux.start();
    EXPECT_EQ(scalar(aux, QStringLiteral("select count(*) from ITEM")), 1);
}

TEST_F(FbTransactionTest, StatementMovesToAnotherTransaction)
{
    insert(1);
    FbStatement st(tr(), QStringLiteral("select count(*) from ITEM"));
    FbTransaction& aux = m_conn->auxTransaction();
    aux.start();
    st.setTransaction(aux);
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(0), 0); // uncommitted row of the other transaction is not seen
    st.setTransaction(tr());
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(0), 1);
}

TEST_F(FbTransactionTest, DestroyedTransactionRollsBack)
{
    {
        FbTransaction own(*m_conn);
        own.start();
        FbStatement st(own, QStringLiteral("insert into ITEM (ID) values (9)"));
        st.execute();
    }
    EXPECT_EQ(count(), 0);
}
