/*
 * Runs stored procedures through FbStatement in both forms. A selectable procedure is read row by
 * row through a cursor, while an executable one returns its output parameters as a single
 * fetchable row. The last test creates a procedure whose body uses colon-prefixed variables,
 * showing the text reaches the engine without those names being taken as parameter markers.
 */
#include "FbFixture.h"

class FbProcedureTest : public FbFixture
{
};

TEST_F(FbProcedureTest, SelectableProcedureYieldsRows)
{
    FbStatement st(tr(), QStringLiteral("select I, SQ from SQUARES(?)"));
    st.setInt(0, 4);
    st.execute();
    QList<int> squares;
    while (st.fetch()) {
        EXPECT_EQ(st.integer(QStringLiteral("SQ")), st.integer(QStringLiteral("I")) * st.integer(QStringLiteral("I")));
        squares << st.integer(1);
    }
    EXPECT_EQ(squares, (QList<int>{1, 4, 9, 16}));
}

TEST_F(FbProcedureTest, ExecutableProcedureReturnsItsOutputsAsOneRow)
{
    exec(QStringLiteral("insert into ITEM (ID, NAME) values (1, 'one')"));
    FbStatement st(tr(), QStringLiteral("execute procedure ADD_ITEM(?, ?)"));
    // There is no cursor, yet the outputs are described as columns and can be fetched once after
    // execute.
    EXPECT_FALSE(st.hasCursor());
    EXPECT_EQ(st.parameterCount(), 2);
    EXPECT_EQ(st.columnNames(), (QStringList{"BEFORE_COUNT", "STORED_NAME"}));
    st.setInt(0, 2);
    st.setText(1, QString::fromUtf8("Gr\u00fc\u00dfe"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(QStringLiteral("BEFORE_COUNT")), 1);
    // ADD_ITEM returns the row count of ITEM before its insert, 1 here, and the stored name with
    // '!' appended.
    EXPECT_EQ(st.text(QStringLiteral("STORED_NAME")), QString::fromUtf8("Gr\u00fc\u00dfe!"));
    EXPECT_FALSE(st.fetch()); // the outputs come once
    // Once the single output row is used up, there is no current row, so reading a column throws.
    EXPECT_THROW(st.text(0), FbError);

    // Executed again, it runs again.
    st.setInt(0, 3);
    st.setText(1, QStringLiteral("three"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    // The first call added row 2, so the count before this call is 2, and three rows exist after
    // it.
    EXPECT_EQ(st.integer(0), 2);
    EXPECT_EQ(scalar(tr(), QStringLiteral("select count(*) from ITEM")), 3);
}

TEST_F(FbProcedureTest, ProcedureWithColonVariablesIsCreatedFromOneText)
{
    // The :X and :T inside the body must reach the engine untouched rather than being turned into
    // statement parameters.
    exec(QStringLiteral("create procedure TWICE (X integer) returns (Y integer) as "
                        "declare variable T integer; begin T = :X; Y = :T * 2; end"));
    // The DDL is committed, and a new transaction started, before the procedure is executed.
    tr().commit();
    tr().start();
    FbStatement st(tr(), QStringLiteral("execute procedure TWICE(?)"));
    st.setInt(0, 21);
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(0), 42);
}
