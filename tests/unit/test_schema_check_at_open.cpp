// The schema check at every open keeps the editor's own procedure when it is as expected and
// makes it anew only when it differs.
#include "SessionFixture.h"

#include "firebird/FbStatement.h"

class SchemaCheckAtOpen : public SessionTest
{
protected:
    int procedureId()
    {
        FbStatement st(db->taGraficInterface(), QStringLiteral("select RDB$PROCEDURE_ID from RDB$PROCEDURES "
                                                               "where RDB$PROCEDURE_NAME = 'ADD_AKTION'"));
        st.execute();
        return st.fetch() ? st.integer(0) : -1;
    }
};

TEST_F(SchemaCheckAtOpen, TheActionProcedureAsExpectedIsKeptAndADifferentOneIsMadeAnew)
{
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    ASSERT_TRUE(open(path));
    const int first = procedureId();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(open(path));
    EXPECT_EQ(procedureId(), first);

    // An older procedure without the description parameter.
    {
        FbStatement older(db->taGraficInterface(),
                          QStringLiteral("create or alter procedure ADD_AKTION (BOLT_PARAM INTEGER, VAR1_PARAM INTEGER, "
                                         "VAR2_PARAM INTEGER, STEP_PARAM INTEGER, NAME_PARAM VARCHAR(32)) "
                                         "returns (AKTION_PARAM INTEGER) as begin AKTION_PARAM = 0; end"));
        older.execute();
    }
    db->taGraficInterface().commitRetaining();
    ASSERT_TRUE(open(path));
    const int made = procedureId();
    EXPECT_NE(made, first);
    FbStatement add(db->taGraficInterface(), QStringLiteral("execute procedure ADD_AKTION 1, 2, 2, 0, 'S1', 'note'"));
    add.execute();
    ASSERT_TRUE(add.fetch());
    EXPECT_GT(add.integer(0), 0);

    // Opened again, the one made at the last open is kept.
    ASSERT_TRUE(open(path));
    EXPECT_EQ(procedureId(), made);
}
