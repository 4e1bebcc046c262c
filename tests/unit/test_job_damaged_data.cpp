// Reading and saving jobs whose stored rows were damaged or made by other programs: what
// the planner did not touch stays as it is stored. Each case is a few statements on a
// copy of the demo station.
#include "JobFixture.h"

#include "base/Translation.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "jobeditor/JobError.h"
#include "support/DatabaseDump.h"

namespace {

// Demo jobs: two brackets built alike (each its own operations) and the gearbox housing.
constexpr int halterLinks = 1003;
constexpr int halterRechts = 1004;
constexpr int housing = 1006;

// SQL fragments naming demo rows: the bolt with number n of a job, the final-torque
// operation of a job, and the first action of a job.
QString bolt(int part, int seq)
{
    return QStringLiteral("(select BOLT from BOLT where PART = %1 and SEQ = %2)").arg(part).arg(seq);
}
QString finalOperation(int part)
{
    // The lowest VAR1 among the job's STEP 0 actions. min() turns the result into one value even
    // when several bolts have such an action.
    return QStringLiteral("(select min(A.VAR1) from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = %1 "
                          "and A.STEP = 0)")
        .arg(part);
}
QString firstFinalAction(int part)
{
    // Same selection as finalOperation, but it yields the lowest action id. It picks the single
    // action that a damage statement changes.
    return QStringLiteral("(select min(A.AKTION) from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = %1 "
                          "and A.STEP = 0)")
        .arg(part);
}

} // namespace

// Fixture for jobs opened from a demo copy that was damaged with SQL statements, with helpers to
// snapshot and compare every stored row.
class DamagedJob : public JobTest
{
protected:
    // A copy of the demo station opened once (so that it is at the current level), the
    // statements applied and committed, then opened again as the planner would.
    void openDamaged(const QStringList& statements)
    {
        const QString path = copyOf(QStringLiteral("demo.fdb"));
        ASSERT_TRUE(open(path));
        for (const QString& sql : statements)
            exec(sql);
        // The damaging statements must be committed before the second open, which reads the copy
        // afresh.
        db->taGraficInterface().commitRetaining();
        ASSERT_TRUE(open(path));
        // Prompts from both opens are dropped, so later checks see only prompts that the test's
        // own steps raise.
        prompt.clear();
    }

    // Every stored row, the actions with their sequence entries compared without their ids
    // (a save gives every action a new one).
    QMap<QString, QStringList> storedRows()
    {
        // AKTION and ABLAUF are taken out of the plain dump because their ids change on save. They
        // return below in a form without the action id.
        QMap<QString, QStringList> all = dumpTables(db->taGraficInterface());
        all.remove(QStringLiteral("AKTION"));
        all.remove(QStringLiteral("ABLAUF"));
        // The left join keeps actions that have no sequence entry, which show an empty ABLAUF. The
        // second query adds sequence entries whose action is gone, which this join cannot reach.
        // Sorting makes the comparison independent of row order.
        QStringList steps = rows(QStringLiteral("select L.ABLAUF, A.BOLT, A.NAME, A.STEP, A.VAR1, A.VAR2, A.DESC "
                                                "from AKTION A left join ABLAUF L on L.AKTION = A.AKTION"));
        steps += rows(QStringLiteral("select L.ABLAUF, 'no action' from ABLAUF L "
                                     "where not exists (select 1 from AKTION A where A.AKTION = L.AKTION)"));
        steps.sort();
        all.insert(QStringLiteral("AKTION with ABLAUF"), steps);
        return all;
    }

    void expectSameRows(const QMap<QString, QStringList>& before, const QMap<QString, QStringList>& after)
    {
        // Comparing the keys first reports a table that was added or lost. Each table is then
        // compared on its own, and a failure names the table.
        EXPECT_EQ(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }

    // The value of one of the fragments above.
    int valueOf(const QString& fragment) { return scalar(QStringLiteral("select %1 from RDB$DATABASE").arg(fragment)); }
};

// ------------------------------------------------------------------ untouched rows stay

// The texts told at open are compared in English (the tests run without a language file).
struct DamageCase
{
    const char* name;
    int part;
    QStringList statements;
    QStringList noticed; // texts the planner is told when the job is opened
};

// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs the round-trip test once for each DamageCase listed below.
class DamagedJobRoundTrip : public DamagedJob, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedJobRoundTrip, OpeningAndSavingWithoutEditsLeavesEveryStoredRowAsItWas)
{
    const DamageCase& c = GetParam();
    openDamaged(c.statements);
    const QMap<QString, QStringList> before = storedRows();

    makeModel();
    load(c.part);
    // Each expected fragment must appear in the open's notice. A case that expects none demands an
    // empty notice.
    const QString notice = model->loadNotice();
    for (const QString& text : c.noticed)
        EXPECT_TRUE(notice.contains(text)) << notice.toStdString() << "\nlacks: " << text.toStdString();
    if (c.noticed.isEmpty()) {
        EXPECT_EQ(notice, QString());
    }
    // Saves and closes without any edit. Afterwards every stored row must match the snapshot, and
    // no prompt may have been raised.
    model->SaveJob();
    model->CloseJob(1);

    expectSameRows(before, storedRows());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

// The cases damage the left bracket or the housing. They cover an action that uses the right
// bracket's operation, actions whose bolt or job is missing, markers without a row, position or
// size, and markers far outside the picture or with size divisors of 0, -7, the int maximum and 1.
// The last function turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    DemoCopies, DamagedJobRoundTrip,
    ::testing::Values(
        DamageCase{"ActionWithVar2OfAnotherJob",
                   halterLinks,
                   {QStringLiteral("update AKTION set VAR2 = %1 where AKTION = %2")
                        .arg(finalOperation(halterRechts), firstFinalAction(halterLinks))},
                   {QStringLiteral("\"Halter rechts\""), QStringLiteral(" final torque\"")}},
        DamageCase{"StepWithTheOperationOfAnotherJob",
                   halterLinks,
                   {QStringLiteral("update AKTION set VAR1 = %1, VAR2 = %1 where AKTION = %2")
                        .arg(finalOperation(halterRechts), firstFinalAction(halterLinks))},
                   {QStringLiteral("\"Halter rechts\"")}},
        DamageCase{"ActionsWithoutAJobUseItsOperation",
                   halterLinks,
                   {QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) select 990001, 990001, "
                                   "'no bolt', 0, %1, %1 from RDB$DATABASE").arg(finalOperation(halterLinks)),
                    QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (990002, 'no job', null, 1, 0)"),
                    QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) select 990002, 990002, "
                                   "'no job', -1, 0, %1 from RDB$DATABASE").arg(finalOperation(halterLinks))},
                   {QStringLiteral("actions without a job")}},
        DamageCase{"BoltWithoutMarkerRow",
                   halterLinks,
                   {QStringLiteral("delete from BOLTS_POSITION where BOLT = %1").arg(bolt(halterLinks, 2))},
                   {}},
        DamageCase{"MarkerWithoutPosition",
                   halterLinks,
                   {QStringLiteral("update BOLTS_POSITION set POS_X = null where BOLT = %1").arg(bolt(halterLinks, 1)),
                    QStringLiteral("update BOLTS_POSITION set POS_Y = null where BOLT = %1").arg(bolt(halterLinks, 2))},
                   {}},
        DamageCase{"MarkerWithoutSize",
                   halterLinks,
                   {QStringLiteral("update BOLTS_POSITION set RATIO = null where BOLT = %1").arg(bolt(halterLinks, 3))},
                   {}},
        DamageCase{"MarkerOfSize0WithSteps",
                   halterLinks,
                   {QStringLiteral("update BOLTS_POSITION set RATIO = 0 where BOLT = %1").arg(bolt(halterLinks, 2))},
                   {QStringLiteral("S2: ") + QStringLiteral("size divisor 0")}},
        DamageCase{"MarkersOutsideThePictureAndOfAbsurdSizes",
                   housing,
                   {QStringLiteral("update BOLTS_POSITION set POS_X = 1e300 where BOLT = %1").arg(bolt(housing, 1)),
                    QStringLiteral("update BOLTS_POSITION set POS_Y = -1e300 where BOLT = %1").arg(bolt(housing, 2)),
                    QStringLiteral("update BOLTS_POSITION set POS_X = 1.5, POS_Y = -0.25 where BOLT = %1").arg(bolt(housing, 3)),
                    QStringLiteral("update BOLTS_POSITION set RATIO = -7 where BOLT = %1").arg(bolt(housing, 4)),
                    QStringLiteral("update BOLTS_POSITION set RATIO = 2147483647 where BOLT = %1").arg(bolt(housing, 5)),
                    QStringLiteral("update BOLTS_POSITION set RATIO = 1 where BOLT = %1").arg(bolt(housing, 6))},
                   {QStringLiteral("S1: "), QStringLiteral("1e+300, "), QStringLiteral("S2: "), QStringLiteral(", -1e+300"),
                    QStringLiteral("S3: ") + QStringLiteral("position 1.5, -0.25"),
                    QStringLiteral("S4: ") + QStringLiteral("size divisor -7"),
                    QStringLiteral("S5: ") + QStringLiteral("size divisor 2147483647"),
                    QStringLiteral("S6: ") + QStringLiteral("size divisor 1")}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ shared operations

TEST_F(DamagedJob, AnotherJobsToolRowsSurviveAnActionWhoseVar2NamesThem)
{
    openDamaged({QStringLiteral("update AKTION set VAR2 = %1 where AKTION = %2")
                     .arg(finalOperation(halterRechts), firstFinalAction(halterLinks))});
    const int theirs = valueOf(finalOperation(halterRechts));
    // The right bracket's tool rows for the shared operation, read before the left job is opened.
    const QStringList theirTools = rows(QStringLiteral("select * from AKTION_02 where VAR2 = ? order by SEQ"), {theirs});
    ASSERT_FALSE(theirTools.isEmpty());

    makeModel();
    load(halterLinks);
    EXPECT_EQ(rows(QStringLiteral("select * from AKTION_02 where VAR2 = ? order by SEQ"), {theirs}), theirTools)
        << "reading the job deletes only its own tool rows";
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(rows(QStringLiteral("select * from AKTION_02 where VAR2 = ? order by SEQ"), {theirs}), theirTools);
    // The right bracket still has just as many tool rows as before the left job was read and
    // saved.
    EXPECT_EQ(int(toolRowsOf(halterRechts).size()), int(theirTools.size()));
}

TEST_F(DamagedJob, AnOperationAnotherJobUsesIsNeverDeleted)
{
    // The first bolt of the left bracket is tightened with the right bracket's operation.
    openDamaged({QStringLiteral("update AKTION set VAR1 = %1, VAR2 = %1 where AKTION = %2")
                     .arg(finalOperation(halterRechts), firstFinalAction(halterLinks))});
    const int theirs = valueOf(finalOperation(halterRechts));
    const QStringList target = rows(QStringLiteral("select * from AKTION_01 where VAR1 = ?"), {theirs});
    const QStringList tools = rows(QStringLiteral("select * from AKTION_02 where VAR2 = ? order by SEQ"), {theirs});
    const QStringList theirSteps = sequenceOf(halterRechts);
    // The bolt of the damaged action. Its only step is the one that uses the right bracket's
    // operation.
    const int first = scalar(QStringLiteral("select BOLT from AKTION where AKTION = %1").arg(firstFinalAction(halterLinks)));

    makeModel();
    load(halterLinks);
    ASSERT_TRUE(db->LocateBolt(first));
    model->setCurrentMarker(model->record(first));
    // Making the bolt the current marker and deleting it removes the step that used their
    // operation in this job.
    ASSERT_TRUE(model->DeleteBolt()); // the only step that used it here goes
    // Deleting the operation in this job takes it out of this job only.
    OperationList& ops = model->operations();
    const int at = ops.rowOfNumber(theirs);
    ASSERT_GE(at, 0);
    ops.setFocusedRow(at);
    // Each round focuses the operation's last tool and deletes after the check has asked its
    // question. The loop ends when rowOfNumber() finds no row with that number any more.
    while (ops.rowOfNumber(theirs) >= 0) { // the rework row first, then the operation with its last row
        OperationRow& op = ops.row(ops.rowOfNumber(theirs));
        op.focusedTool = op.toolCount() - 1;
        const OperationList::DeleteCheck check = ops.checkDeleteOperation();
        ASSERT_FALSE(check.question.isEmpty());
        ops.deleteOperation(check);
    }
    model->SaveJob();
    model->CloseJob(1);

    // After the save, the right bracket's operation row, its tool rows and its sequence are
    // exactly as before.
    EXPECT_EQ(rows(QStringLiteral("select * from AKTION_01 where VAR1 = ?"), {theirs}), target);
    EXPECT_EQ(rows(QStringLiteral("select * from AKTION_02 where VAR2 = ? order by SEQ"), {theirs}), tools);
    EXPECT_EQ(sequenceOf(halterRechts), theirSteps);
    // Counts actions whose VAR1 names no row in AKTION_01. It must be zero.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION A where not exists "
                                    "(select 1 from AKTION_01 O where O.VAR1 = A.VAR1)")),
              0)
        << "no action points at a deleted operation";
}

// A job whose operations are, by the hundred, also another job's: more numbers than the open
// notes while it reads. Their tool rows stay all the same, and the tool rows of the job's one
// operation of its own are taken out as usual.
TEST_F(DamagedJob, HundredsOfOperationsSharedWithAnotherJobKeepTheirToolRows)
{
    // No damage: a plain demo copy, brought to the current level, that the rows below are added
    // to.
    openDamaged({});
    // Job 8001 shares 800 operations, numbered 20001 to 20800, with job 8002, and has operation
    // 20900 alone.
    constexpr int mine = 8001;
    constexpr int theirs = 8002;
    constexpr int firstShared = 20001;
    constexpr int shared = 800;
    constexpr int own = 20900;
    FbTransaction& tr = db->taGraficInterface();
    // Each job gets a PART row and one bolt S1 whose BOLT id equals the part number. The action
    // statement uses these ids as bolts.
    for (int part : {mine, theirs}) {
        exec(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (?, ?, '', 1, 0, 1)"),
             {part, QStringLiteral("job %1").arg(part)});
        exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (?, 'S1', ?, 1, 0)"), {part, part});
    }
    // Prepared once and reused for all 801 operations. Each execute takes the values last set.
    FbStatement operation(tr, QStringLiteral("insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, "
                                             "NAME) values (?, 25, 23, 27, 45, 30, 60, 0, ?)"));
    FbStatement toolRow(tr, QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) "
                                           "values (?, 1, 1, 1, 0, 0)"));
    FbStatement action(tr, QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) "
                                          "values (gen_id(GEN_AKTION_ID, 1), ?, 'S1', 0, ?, ?)"));
    // Adds one operation, one tool row for it, and one STEP 0 action per listed bolt. Each action
    // names the operation in both VAR1 and VAR2.
    const auto add = [&](int number, const QList<int>& bolts) {
        operation.setInt(0, number);
        operation.setText(1, QStringLiteral("Op %1").arg(number));
        operation.execute();
        toolRow.setInt(0, number);
        toolRow.execute();
        for (int bolt : bolts) {
            action.setInt(0, bolt);
            action.setInt(1, number);
            action.setInt(2, number);
            action.execute();
        }
    };
    for (int number = firstShared; number < firstShared + shared; ++number)
        add(number, {mine, theirs});
    add(own, {mine});
    // The rows must be committed before the model reads the job.
    tr.commitRetaining();

    makeModel();
    load(mine);
    // After reading, all 800 shared tool rows remain, while the tool row of the job's own
    // operation 20900 has been taken out.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_02 where VAR2 between ? and ?"),
                     {firstShared, firstShared + shared - 1}),
              shared);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_02 where VAR2 = ?"), {own}), 0);
    // The notice names even the last shared operation, "Op 20800" with 20001 + 800 - 1, as used by
    // "job 8002". The job's own operation is not named.
    EXPECT_TRUE(model->loadNotice().contains(QStringLiteral("\"Op %1\" is also used by \"job %2\"")
                                                 .arg(firstShared + shared - 1)
                                                 .arg(theirs)));
    EXPECT_FALSE(model->loadNotice().contains(QStringLiteral("\"Op %1\"").arg(own)));
    // Closed with 2, unlike the saving tests, which close with 1 after SaveJob.
    model->CloseJob(2);
}

// ------------------------------------------------------------------ bolts without a place

TEST_F(DamagedJob, ABoltWithoutPlaceKeepsItsStepsAndIsWrittenOnlyOncePlaced)
{
    // The second bolt loses its marker row entirely, and the third keeps its row with a null size.
    openDamaged({QStringLiteral("delete from BOLTS_POSITION where BOLT = %1").arg(bolt(halterLinks, 2)),
                 QStringLiteral("update BOLTS_POSITION set RATIO = null where BOLT = %1").arg(bolt(halterLinks, 3))});
    const int second = valueOf(bolt(halterLinks, 2));
    const int third = valueOf(bolt(halterLinks, 3));
    const QStringList steps = sequenceOf(halterLinks);

    load(halterLinks);
    ASSERT_NE(model->record(second), nullptr);
    // Neither damaged bolt counts as placed, while the job's first bolt still does.
    EXPECT_FALSE(model->record(second)->placed);
    EXPECT_FALSE(model->record(third)->placed);
    EXPECT_TRUE(model->record(model->boltIds().first())->placed);
    // The unplaced second bolt still has its one step in the sequence.
    int stepsOfSecond = 0;
    for (const SequenceStep& step : left().records())
        stepsOfSecond += step.bolt == second;
    EXPECT_EQ(stepsOfSecond, 1);

    // The planner places the second bolt (focused in the list) on the picture.
    ASSERT_TRUE(db->LocateBolt(second));
    EXPECT_TRUE(model->PlaceFocusedBolt(QPointF(0.25, 0.75)));
    // PlaceFocusedBolt succeeds only for a bolt that is not yet placed. The second call fails and
    // leaves the first position.
    EXPECT_FALSE(model->PlaceFocusedBolt(QPointF(0.5, 0.5))) << "placed once";
    model->SaveJob();
    model->CloseJob(1);
    // The placed bolt is written with the position given and a size of 20. The third bolt was
    // never placed, so its size stays null.
    EXPECT_EQ(rows(QStringLiteral("select POS_X, POS_Y, RATIO from BOLTS_POSITION where BOLT = ?"), {second}),
              QStringList{QStringLiteral("0.25|0.75|20")});
    EXPECT_EQ(rows(QStringLiteral("select RATIO from BOLTS_POSITION where BOLT = ?"), {third}),
              QStringList{QStringLiteral("<null>")});
    // Placing the bolt and saving left the job's sequence as it was stored.
    EXPECT_EQ(sequenceOf(halterLinks), steps);
}

TEST_F(DamagedJob, TheCleanUpAtOpenKeepsASize0BoltThatActionsPointAt)
{
    struct Case
    {
        const char* name;
        QStringList statements;
        int bolts; // bolts of the job after the open
    };
    // A size 0 bolt with steps survives the open, leaving 3 bolts. Once its steps and actions are
    // deleted first, the clean-up removes it, leaving 2.
    const Case cases[] = {
        {"with steps", {QStringLiteral("update BOLTS_POSITION set RATIO = 0 where BOLT = %1").arg(bolt(halterLinks, 2))}, 3},
        {"without steps",
         {QStringLiteral("delete from ABLAUF where AKTION in (select AKTION from AKTION where BOLT = %1)").arg(bolt(halterLinks, 2)),
          QStringLiteral("delete from AKTION where BOLT = %1").arg(bolt(halterLinks, 2)),
          QStringLiteral("update BOLTS_POSITION set RATIO = 0 where BOLT = %1").arg(bolt(halterLinks, 2))},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDamaged(c.statements);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from BOLT where PART = ?"), {halterLinks}), c.bolts);
        // Whichever way the clean-up goes, no action may be left pointing at a missing bolt.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION A where not exists "
                                        "(select 1 from BOLT B where B.BOLT = A.BOLT)")),
                  0);
    }
}

// ------------------------------------------------------------------ bolt numbers

TEST_F(DamagedJob, BoltsWithAWrongNumberKeepTheirStepsAndTheSaveSaysWhatIsWrong)
{
    // This hint ends each line of the save's error text.
    const QString hint = QLatin1Char('\n') + _("Drag the task to its place in the task list to number the tasks anew.");
    struct Case
    {
        const char* seq;
        QString message; // for the bolt S1
    };
    // Each message starts with the stored number, then ":", the bolt's name and " : ". A null
    // number shows as 0. With SEQ 2, S1 and S2 share a number, and each is named in the other's
    // line.
    const Case cases[] = {
        {"0", QStringLiteral("0:S1 : ") + _("the task number must be 1 or more!") + hint},
        {"null", QStringLiteral("0:S1 : ") + _("the task has no number!") + hint},
        {"-3", QStringLiteral("-3:S1 : ") + _("the task number must be 1 or more!") + hint},
        // Both bolts of the number are named, one line each.
        {"2", QStringLiteral("2:S1 : ") + _("%1 has the same task number!").arg(QStringLiteral("S2")) + hint
                  + QStringLiteral("\n2:S2 : ") + _("%1 has the same task number!").arg(QStringLiteral("S1")) + hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seq);
        // The number is inserted into the SQL as written, so "null" stores a real null.
        openDamaged({QStringLiteral("update BOLT set SEQ = %1 where BOLT = %2").arg(QLatin1String(c.seq), bolt(halterLinks, 1))});
        // The job's lowest bolt id; its steps in the left sequence are counted below.
        const int first = scalar(QStringLiteral("select min(BOLT) from BOLT where PART = ?"), {halterLinks});
        const QMap<QString, QStringList> before = storedRows();
        makeModel();
        load(halterLinks);
        ASSERT_NE(model->record(first), nullptr);
        int steps = 0;
        for (const SequenceStep& step : left().records())
            steps += step.bolt == first;
        EXPECT_EQ(steps, 1) << "the bolt's step is in the sequence";
        // SaveJob must throw a JobError whose text equals the expected message. If it returns
        // normally, the case fails.
        try {
            model->SaveJob();
            ADD_FAILURE() << "saved";
        } catch (const JobError& error) {
            EXPECT_EQ(error.text(), c.message);
        }
        // After the refused save the job is closed with 2, and no stored row may have changed.
        model->CloseJob(2);
        expectSameRows(before, storedRows());
    }
}
