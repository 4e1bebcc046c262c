/*
 * Exercises the command history on a copy of the demo database, with every command's work and
 * every check using the transaction returned by taGraficInterface. A step is recorded only when
 * run's work returns true without throwing; undo and redo move between steps and emit restored,
 * while runAsPartOfLastStep extends the newest step. The helpers rename, name and write each wrap
 * one statement, so cases can mix history commands with writes made beside it, with commits and
 * rollbacks, and with a second connection.
 */
#include "SessionFixture.h"

#include "SqlRows.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbTransaction.h"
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
        // An empty string when the entry has no row, since value(0) of an empty list is empty; the
        // generator test relies on this after undoing a create.
        return sqlRows(tr(), QStringLiteral("select trim(SHORT) from PART where PART = ?"), {part}).value(0);
    }
    // A command that renames entry `part` to `to`.
    CommandHistory::Work rename(int part, const QString& to)
    {
        // part and to are captured by value, so the work can run again on redo after this call has
        // returned.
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
    // Counts every undo and redo that succeeds: four by the end, the refused undo not included.
    QSignalSpy restored(&history(), &CommandHistory::restored);
    ASSERT_TRUE(history().run(QStringLiteral("first"), rename(1012, QStringLiteral("A"))));
    ASSERT_TRUE(history().run(QStringLiteral("second"), rename(1012, QStringLiteral("B"))));
    EXPECT_EQ(history().undoText(), QStringLiteral("second"));

    EXPECT_TRUE(history().undo());
    EXPECT_EQ(name(1012), QStringLiteral("A"));
    EXPECT_EQ(history().undoText(), QStringLiteral("first"));
    EXPECT_EQ(history().redoText(), QStringLiteral("second"));
    EXPECT_TRUE(history().undo());
    // The second undo restores the demo's own name of entry 1012.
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
    // The work throws after its rename ran; run passes the FbError on and keeps neither the rename
    // nor a step.
    EXPECT_THROW(history().run(QStringLiteral("fails"),
                               [this] {
                                   rename(1012, QStringLiteral("half"))();
                                   write(QStringLiteral("update NO_SUCH_TABLE set X = 1"));
                                   return true;
                               }),
                 FbError);
    // Work that returns false is dropped just the same: run returns false and the rename is gone.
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
    // Each path follows a fresh step; after it undo must be refused and change nothing, and the
    // history is cleared for the next case.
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
    // The NAME write joins the rename's step rather than making a new one, so one undo restores
    // both columns and the history stays usable.
    history().runAsPartOfLastStep([this] { write(QStringLiteral("update PART set NAME = 'derived' where PART = 1012")); });
    ASSERT_TRUE(history().canUndo());
    EXPECT_TRUE(history().undo());
    EXPECT_EQ(sqlRows(tr(), QStringLiteral("select SHORT, NAME from PART where PART = 1012")), before);
}

TEST_F(CommandHistoryTest, ARedoWhoseWorkFailsNowIsRolledBackAndDropsTheStepsAfterIt)
{
    bool fail = false;
    // This work throws only once fail is set, so it succeeds when run and fails on the redo below.
    ASSERT_TRUE(history().run(QStringLiteral("first"), [this, &fail] {
        if (fail)
            throw FbError(QStringLiteral("refused now"));
        return rename(1012, QStringLiteral("A"))();
    }));
    ASSERT_TRUE(history().run(QStringLiteral("second"), rename(300, QStringLiteral("B"))));
    ASSERT_TRUE(history().undo());
    ASSERT_TRUE(history().undo());
    fail = true;
    // The failed redo is rolled back to the demo's own name, and the second step goes with it, so
    // nothing is left to redo or undo.
    EXPECT_THROW(history().redo(), FbError);
    EXPECT_EQ(name(1012), QStringLiteral("Abdeckplatte"));
    EXPECT_FALSE(history().canRedo());
    EXPECT_FALSE(history().canUndo());
}

// A command that draws numbers from generators (here two, one of them twice) is redone with
// the same numbers, so that a later step naming its row by number finds it; the generators
// end no lower than they stood; and a generator that drew nothing is left alone.
TEST_F(CommandHistoryTest, ARedoDrawsTheNumbersTheFirstRunDrew)
{
    const auto generator = [this](const char* name) {
        // gen_id with increment 0 reads a generator without moving it.
        return sqlRows(tr(), QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(QLatin1String(name))).value(0).toLongLong();
    };
    auto made = std::make_shared<int>(0);
    const CommandHistory::Work create = [this, made] {
        // GEN_PART_ID is drawn twice and GEN_BOLT_ID once; the second part number, column 1,
        // becomes the new row's key.
        FbStatement draw(tr(), QStringLiteral("select gen_id(GEN_PART_ID, 1), gen_id(GEN_PART_ID, 1), "
                                              "gen_id(GEN_BOLT_ID, 1) from RDB$DATABASE"));
        draw.execute();
        draw.fetch();
        *made = draw.integer(1);
        FbStatement insert(tr(), QStringLiteral("insert into PART (PART, SHORT, NODE) values (?, 'Neu', 1)"));
        insert.setInt(0, *made);
        insert.execute();
        return true;
    };
    const qint64 familiesBefore = generator("GEN_FT_FAMILIES_ID");
    ASSERT_TRUE(history().run(QStringLiteral("new"), create));
    const int first = *made;
    const qint64 partsDone = generator("GEN_PART_ID");
    const qint64 boltsDone = generator("GEN_BOLT_ID");
    ASSERT_TRUE(history().run(QStringLiteral("rename"), rename(first, QStringLiteral("Umbenannt"))));

    ASSERT_TRUE(history().undo());
    ASSERT_TRUE(history().undo());
    EXPECT_TRUE(name(first).isEmpty());
    // Something outside the history draws from the generator meanwhile (another connection).
    sqlRows(tr(), QStringLiteral("select gen_id(GEN_PART_ID, 1) from RDB$DATABASE"));
    ASSERT_TRUE(history().redo());
    EXPECT_EQ(*made, first);
    ASSERT_TRUE(history().redo());
    EXPECT_EQ(name(first), QStringLiteral("Umbenannt"));
    // GEN_PART_ID ends exactly one above where the first run left it, that one being the outside
    // draw; GEN_BOLT_ID ends where the first run left it and GEN_FT_FAMILIES_ID where it began.
    EXPECT_EQ(generator("GEN_PART_ID"), partsDone + 1);
    EXPECT_EQ(generator("GEN_BOLT_ID"), boltsDone);
    EXPECT_EQ(generator("GEN_FT_FAMILIES_ID"), familiesBefore);
}

// The number the redo would take back is held by a row another connection wrote meanwhile:
// the redo fails as a whole, the generator ends where it stood, the redo is gone.
TEST_F(CommandHistoryTest, ARedoNeverTakesANumberAnotherRowHolds)
{
    auto made = std::make_shared<int>(0);
    const CommandHistory::Work create = [this, made] {
        FbStatement draw(tr(), QStringLiteral("select gen_id(GEN_PART_ID, 1) from RDB$DATABASE"));
        draw.execute();
        draw.fetch();
        *made = draw.integer(0);
        FbStatement insert(tr(), QStringLiteral("insert into PART (PART, SHORT, NODE) values (?, 'Neu', 1)"));
        insert.setInt(0, *made);
        insert.execute();
        return true;
    };
    ASSERT_TRUE(history().run(QStringLiteral("new"), create));
    const int first = *made;
    ASSERT_TRUE(history().undo());
    {
        // A second connection commits a PART row under the number the undone create had drawn.
        FbConnection other;
        other.setDatabaseName(db->databaseName());
        other.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        other.open();
        FbTransaction& t = other.defaultTransaction();
        t.start();
        FbStatement insert(t, QStringLiteral("insert into PART (PART, SHORT, NODE) values (?, 'Anderswo', 1)"));
        insert.setInt(0, first);
        insert.execute();
        t.commit();
        other.close();
    }
    // Read after that commit, so the comparison below shows only what the failed redo did to the
    // generator.
    const qint64 standing =
        sqlRows(tr(), QStringLiteral("select gen_id(GEN_PART_ID, 0) from RDB$DATABASE")).value(0).toLongLong();
    EXPECT_THROW(history().redo(), FbError);
    EXPECT_FALSE(history().canRedo());
    EXPECT_EQ(sqlRows(tr(), QStringLiteral("select count(*) from PART where SHORT = 'Neu'")).value(0), QStringLiteral("0"));
    EXPECT_EQ(sqlRows(tr(), QStringLiteral("select gen_id(GEN_PART_ID, 0) from RDB$DATABASE")).value(0).toLongLong(), standing);
}
