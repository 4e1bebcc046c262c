#include "SessionFixture.h"

#include "SqlRows.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "station/CommandHistory.h"

#include <QSignalSpy>

// The history of savepoints on a session of the demo station: what a command's work wrote
// goes back with undo and comes again with redo, a failing work leaves nothing, and any
// other write or the end of the transaction makes the history void.
class CommandHistoryTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"))));
        prompt.clear();
    }

    CommandHistory& history() { return db->history(); }
    FbTransaction& tr() { return db->taGraficInterface(); }

    void write(const QString& sql) { FbStatement(tr(), sql).execute(); }
    QString name(int part)
    {
        return sqlRows(tr(), QStringLiteral("select trim(SHORT) from PART where PART = ?"), {part}).value(0);
    }
    // A command that renames entry `part` to `to`.
    CommandHistory::Work rename(int part, const QString& to)
    {
        return [this, part, to] {
            FbStatement st(tr(), QStringLiteral("update PART set SHORT = ? where PART = ?"));
            st.setText(0, to);
            st.setInt(1, part);
            st.execute();
            return true;
        };
    }
};

TEST_F(CommandHistoryTest, StepsGoBackAndForthInOrder)
{
    QSignalSpy restored(&history(), &CommandHistory::restored);
    ASSERT_TRUE(history().run(QStringLiteral("first"), rename(1012, QStringLiteral("A"))));
    ASSERT_TRUE(history().run(QStringLiteral("second"), rename(1012, QStringLiteral("B"))));
    EXPECT_EQ(history().undoText(), QStringLiteral("second"));

    EXPECT_TRUE(history().undo());
    EXPECT_EQ(name(1012), QStringLiteral("A"));
    EXPECT_EQ(history().undoText(), QStringLiteral("first"));
    EXPECT_EQ(history().redoText(), QStringLiteral("second"));
    EXPECT_TRUE(history().undo());
    EXPECT_EQ(name(1012), QStringLiteral("Abdeckplatte"));
    EXPECT_FALSE(history().canUndo());
    EXPECT_FALSE(history().undo());

    EXPECT_TRUE(history().redo());
    EXPECT_TRUE(history().redo());
    EXPECT_EQ(name(1012), QStringLiteral("B"));
    EXPECT_FALSE(history().canRedo());
    EXPECT_EQ(restored.count(), 4);
}

TEST_F(CommandHistoryTest, WorkThatFailsOrKeepsNothingLeavesNoStepAndNoRow)
{
    const QStringList before = sqlRows(tr(), QStringLiteral("select PART, SHORT from PART order by PART"));
    EXPECT_THROW(history().run(QStringLiteral("fails"),
                               [this] {
                                   rename(1012, QStringLiteral("half"))();
                                   write(QStringLiteral("update NO_SUCH_TABLE set X = 1"));
                                   return true;
                               }),
                 FbError);
    EXPECT_FALSE(history().run(QStringLiteral("nothing"), [this] {
        rename(1012, QStringLiteral("dropped"))();
        return false;
    }));
    EXPECT_EQ(sqlRows(tr(), QStringLiteral("select PART, SHORT from PART order by PART")), before);
    EXPECT_FALSE(history().canUndo());
}

TEST_F(CommandHistoryTest, AnotherWriteACommitOrARollbackMakesTheHistoryVoid)
{
    struct Case
    {
        const char* name;
        std::function<void()> otherPath;
    };
    const Case cases[] = {
        {"write", [this] { write(QStringLiteral("update PART set NAME = 'x' where PART = 300")); }},
        {"commit retaining", [this] { tr().commitRetaining(); }},
        {"rollback retaining", [this] { tr().rollbackRetaining(); }},
        {"save changes", [this] { ASSERT_TRUE(db->SaveChanges()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(history().run(QStringLiteral("rename"), rename(1012, QString::fromLatin1(c.name))));
        ASSERT_TRUE(history().canUndo());
        c.otherPath();
        const QString now = name(1012);
        EXPECT_FALSE(history().canUndo());
        EXPECT_TRUE(history().undoText().isEmpty());
        EXPECT_FALSE(history().undo());
        EXPECT_EQ(name(1012), now);
        history().clear();
        prompt.clear();
    }
}

TEST_F(CommandHistoryTest, PartOfTheLastStepGoesBackWithItAndKeepsTheHistory)
{
    const QStringList before = sqlRows(tr(), QStringLiteral("select SHORT, NAME from PART where PART = 1012"));
    ASSERT_TRUE(history().run(QStringLiteral("rename"), rename(1012, QStringLiteral("A"))));
    history().runAsPartOfLastStep([this] { write(QStringLiteral("update PART set NAME = 'derived' where PART = 1012")); });
    ASSERT_TRUE(history().canUndo());
    EXPECT_TRUE(history().undo());
    EXPECT_EQ(sqlRows(tr(), QStringLiteral("select SHORT, NAME from PART where PART = 1012")), before);
}

TEST_F(CommandHistoryTest, ARedoWhoseWorkFailsNowIsRolledBackAndDropsTheStepsAfterIt)
{
    bool fail = false;
    ASSERT_TRUE(history().run(QStringLiteral("first"), [this, &fail] {
        if (fail)
            throw FbError(QStringLiteral("refused now"));
        return rename(1012, QStringLiteral("A"))();
    }));
    ASSERT_TRUE(history().run(QStringLiteral("second"), rename(300, QStringLiteral("B"))));
    ASSERT_TRUE(history().undo());
    ASSERT_TRUE(history().undo());
    fail = true;
    EXPECT_THROW(history().redo(), FbError);
    EXPECT_EQ(name(1012), QStringLiteral("Abdeckplatte"));
    EXPECT_FALSE(history().canRedo());
    EXPECT_FALSE(history().canUndo());
}
