// Numbers the job editor hands out: operation numbers once the database's generator has
// passed 32767, and step numbers at the top of their range.
#include "JobEditorFixture.h"
#include "SequenceFrameFixture.h"

#include "base/Translation.h"
#include "jobeditor/OperationList.h"
#include "sequence/StepNumber.h"

#include <QPushButton>
#include <limits>

class NewNumbersTest : public JobEditorTest
{
public:
    QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QStringList storedNumbers()
    {
        return rows(QStringLiteral("select 'O', VAR1 from AKTION_01 union all select 'A', VAR1 || '/' || VAR2 from AKTION "
                                   "union all select 'T', VAR2 from AKTION_02 order by 1, 2"));
    }
    int lastNewNumber() { return model().operations().row(model().operations().count() - 1).number; }
};

// The demo uses operations 1 to 23. Here 24 is an operation no action uses, 25 and 26 are
// the numbers of another job's action and its tool row, and 27 is what a step of the open
// job uses without a stored operation (its action is out of the database while the job is
// open). The generator stands at 32767.
TEST_F(NewNumbersTest, NewOperationsTakeTheLowestFreeNumberOnceTheGeneratorPassed32767)
{
    const int part = jobByPicture("abdeckplatte");
    const int bolt = scalar(QStringLiteral("select min(BOLT) from BOLT where PART = ?"), {part});
    const int other = scalar(QStringLiteral("select min(BOLT) from BOLT where PART <> ?"), {part});
    exec(QStringLiteral("insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                        "values (24, 10, 0, 0, 0, 0, 0, 0, 'frei')"));
    exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (9001, ?, 'x', 1, 25, 26)"), {other});
    exec(QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) values (26, 1, 1, 1, 0)"));
    exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (9002, ?, 'y', -1, 27, 27)"), {bolt});
    exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (9, 9002)"));
    exec(QStringLiteral("set generator GEN_AKTION_01_ID to 32767"));
    ASSERT_TRUE(db->SaveChanges());
    const QStringList stored = storedNumbers();
    prompt.clear();

    openJob(part);
    ASSERT_GE(left().findRecord(bolt, -1), 0) << "the step of operation 27 is loaded";
    button("btnNewOperation")->click();
    ASSERT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(lastNewNumber(), 28);
    button("btnNewOperation")->click();
    EXPECT_EQ(lastNewNumber(), 29);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 in (28, 29)")), 2);

    // Cancelled (the discarded work confirmed): the numbers are free again, and the next
    // job's first one is 28 again.
    prompt.answerYes();
    button("btnCancel")->click();
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(storedNumbers(), stored);
    openJob(part);
    button("btnNewOperation")->click();
    EXPECT_EQ(lastNewNumber(), 28);
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join('|').toStdString();
    prompt.answerYes();
    button("btnCancel")->click();

    // Below the limit the generator's number stands as it is.
    exec(QStringLiteral("set generator GEN_AKTION_01_ID to 500"));
    openJob(part);
    button("btnNewOperation")->click();
    EXPECT_EQ(lastNewNumber(), 501);
    prompt.answerYes();
    button("btnCancel")->click();
    EXPECT_EQ(storedNumbers(), stored) << "stored numbers never change";
}

TEST_F(NewNumbersTest, EveryOperationNumberTakenRefusesTheNewOperation)
{
    exec(QStringLiteral("execute block as declare n integer = 24; begin while (n <= 32767) do begin "
                        "insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                        "values (:n, 1, 0, 0, 0, 0, 0, 0, 'o' || :n); n = n + 1; end end"));
    exec(QStringLiteral("set generator GEN_AKTION_01_ID to 40000"));
    ASSERT_TRUE(db->SaveChanges());
    prompt.clear();
    openJob(jobByPicture("abdeckplatte"));
    const int before = model().operations().count();
    button("btnNewOperation")->click();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error),
              QStringList{_("No operation number is free: every number from 1 to 32767 is used.")});
    EXPECT_EQ(model().operations().count(), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 > 32767")), 0);
}

// A stored step at 2147483647: a new bolt, placed by a double click on the picture, is refused with
// a message instead of getting step -2147483648; a step added after the top one through the
// sequence's command is refused alike. Nothing changes.
TEST_F(NewNumbersTest, AStepAtTheTopOfItsRangeRefusesTheNextStep)
{
    const int part = jobByPicture("abdeckplatte");
    const int top = std::numeric_limits<int>::max();
    exec(QStringLiteral("update ABLAUF set ABLAUF = ? where ABLAUF = 8 and AKTION in "
                        "(select A.AKTION from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?)"),
         {top, part});
    ASSERT_TRUE(db->SaveChanges());
    prompt.clear();

    openJob(part);
    const int bolts = int(model().boltMarkers().size());
    const int steps = left().recordCount();
    QTest::mouseDClick(&panel(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList{StepNumber::rangeText()});
    EXPECT_EQ(int(model().boltMarkers().size()), bolts);
    EXPECT_EQ(left().recordCount(), steps);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BOLT where PART = ?"), {part}), bolts);
    for (const SequenceStep& step : left().records())
        EXPECT_GT(step.step, 0);
}

class TopStepCommandTest : public SequenceFrameTest {};

// "add check torque" after the top step, or before it (which raises it): refused, nothing moves.
TEST_F(TopStepCommandTest, AStageAddedAtOrBelowTheTopStepIsRefused)
{
    for (int row : {2, 1}) {
        start("1Af 2Bf 3Cf");
        left().setStepNumber(2, std::numeric_limits<int>::max());
        const QString before = shown(left());
        prompt.clear();
        selectRows({row});
        QMenu* menu = rightClick(row);
        ASSERT_NE(menu, nullptr);
        choose(menu, "addCheckTorque");
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList{StepNumber::rangeText()}) << row;
        EXPECT_EQ(shown(left()), before) << row;
    }
}
