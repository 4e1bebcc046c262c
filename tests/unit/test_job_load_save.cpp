// Reading a job into the editor's model and writing it back, on the demo database.
#include "JobFixture.h"

#include "jobeditor/JobError.h"
#include "base/Translation.h"

#include "firebird/FbStatement.h"

#include <QSet>
#include <algorithm>

class JobLoadSave : public JobTest
{
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        openDemo();
    }
    int stepsOf(int part) { return int(sequenceOf(part).size()); }

    // Every row of `sql` with every column but those named in `skip`, sorted, each row
    // prefixed by `table`.
    QStringList allColumns(const QString& table, const QString& sql, const QStringList& skip = {})
    {
        FbStatement st(db->taGraficInterface(), sql);
        st.execute();
        const QStringList names = st.columnNames();
        QStringList lines;
        while (st.fetch()) {
            QStringList cells;
            for (int c = 0; c < names.size(); ++c) {
                if (!skip.contains(names.at(c)))
                    cells << names.at(c) + QLatin1Char('=') + (st.isNull(c) ? QStringLiteral("<null>") : st.text(c));
            }
            lines << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // What a job's load and save may not change: every stored column of the job tables, the
    // actions and sequence entries without the action ids a save gives anew.
    QStringList storedJobs()
    {
        QStringList all;
        for (const char* table : {"BOLT", "BOLTS_POSITION", "AKTION_01", "AKTION_02", "TT_TASK_PARAMS",
                                  "TT_ACTION_PARAMS", "TT_JOB_PARAMS"})
            all << allColumns(QLatin1String(table), QStringLiteral("select * from %1").arg(QLatin1String(table)));
        all << allColumns(QStringLiteral("AKTION"), QStringLiteral("select * from AKTION"), {QStringLiteral("AKTION")});
        all << allColumns(QStringLiteral("ABLAUF"),
                          QStringLiteral("select L.*, A.* from ABLAUF L left join AKTION A on A.AKTION = L.AKTION"),
                          {QStringLiteral("AKTION")});
        return all;
    }
};

TEST_F(JobLoadSave, LoadingDeletesTheStoredSequenceAndCancellingBringsEveryRowBack)
{
    const QStringList before = snapshot();
    const QList<int> jobs = demoJobs();
    ASSERT_GE(jobs.size(), 10);
    for (int part : jobs) {
        makeModel();
        load(part);
        EXPECT_TRUE(actionIdsOf(part).isEmpty()) << part;
        EXPECT_TRUE(toolRowsOf(part).isEmpty()) << part;
        EXPECT_GT(left().recordCount(), 0) << part;
        EXPECT_TRUE(db->databaseModified());
        model->CloseJob(2);
        EXPECT_FALSE(db->databaseModified()) << "nothing left to save after the rollback";
        EXPECT_EQ(left().recordCount(), 0);
        EXPECT_TRUE(model->boltMarkers().empty());
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

// Taking the job's rows out at open is all or nothing: when the last of its deletions (the
// actions) is refused, the sequence entries and tool rows deleted before it are there again
// without any rollback of the caller, the engine's reason is shown and the load stops. Once
// the deletion is allowed again the same job opens on the same connection.
TEST_F(JobLoadSave, AFailedDeletionAtOpenTakesNothingOutAndShowsTheEnginesReason)
{
    const int part = jobByPicture("lagerbock");
    exec(QStringLiteral("create exception ACTIONS_STAY 'these actions stay'"));
    db->taGraficInterface().commitRetaining();
    exec(QStringLiteral("create trigger ACTIONS_STAY for AKTION before delete as begin exception ACTIONS_STAY; end"));
    db->taGraficInterface().commitRetaining();
    const QStringList before = snapshot();
    ASSERT_FALSE(sequenceOf(part).isEmpty());
    ASSERT_FALSE(toolRowsOf(part).isEmpty());

    makeModel();
    try {
        model->LoadJob(part);
        ADD_FAILURE() << "the job was read although its actions could not be deleted";
    } catch (const JobError& error) {
        EXPECT_EQ(error.text(), _("The job could not be read."));
    }
    const QStringList shown = prompt.texts();
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("these actions stay"))) << shown.first().toStdString();
    EXPECT_EQ(snapshot(), before);
    prompt.clear();

    exec(QStringLiteral("drop trigger ACTIONS_STAY"));
    db->taGraficInterface().commitRetaining();
    model->CloseJob(2);
    load(part);
    EXPECT_GT(left().recordCount(), 0);
    EXPECT_TRUE(actionIdsOf(part).isEmpty());
    EXPECT_TRUE(toolRowsOf(part).isEmpty());
    model->CloseJob(2);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(JobLoadSave, SavingUnchangedGivesNewActionsWithTheSameStepsOperationsStagesAndDescriptions)
{
    const int part = jobByPicture("lagerbock"); // pre-torque, final torque and check torque
    exec(QStringLiteral("update AKTION set DESC = ? where AKTION = (select min(A.AKTION) from AKTION A join BOLT B "
                        "on B.BOLT = A.BOLT where B.PART = ?)"),
         {QByteArray("\xEF\xBB\xBF") + QStringLiteral("Mutter kontern").toUtf8(), part});
    const QStringList sequence = sequenceOf(part);
    const QStringList tools = toolRowsOf(part);
    const QList<int> oldIds = actionIdsOf(part);
    const QStringList properties = rows(QStringLiteral("select P.* from TT_ACTION_PARAMS P join BOLT B on B.BOLT = P.TASK "
                                                       "where B.PART = ? order by 1, 2, 3"), {part});
    ASSERT_EQ(sequence.size(), 12);
    ASSERT_EQ(properties.size(), 4);

    load(part);
    model->SaveJob();
    model->CloseJob(1);

    EXPECT_EQ(sequenceOf(part), sequence);
    EXPECT_EQ(toolRowsOf(part), tools);
    const QList<int> newIds = actionIdsOf(part);
    ASSERT_EQ(newIds.size(), oldIds.size());
    for (int id : newIds)
        EXPECT_FALSE(oldIds.contains(id)) << id;
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ABLAUF where AKTION in (%1)")
                         .arg([&] { QStringList s; for (int id : oldIds) s << QString::number(id); return s.join(QLatin1Char(',')); }())),
              0);
    EXPECT_EQ(rows(QStringLiteral("select P.* from TT_ACTION_PARAMS P join BOLT B on B.BOLT = P.TASK "
                                  "where B.PART = ? order by 1, 2, 3"), {part}),
              properties);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

// Every demo job read and saved unchanged: every stored column of its bolts, positions,
// operations, tool rows, actions, sequence entries and properties is as before; only the
// actions' ids are new.
TEST_F(JobLoadSave, EveryDemoJobSavedUnchangedKeepsEveryStoredColumn)
{
    const QStringList before = storedJobs();
    ASSERT_GT(before.filter(QStringLiteral("ABLAUF:")).size(), 50);
    ASSERT_GT(before.filter(QStringLiteral("AKTION_02:")).size(), 5);
    ASSERT_GT(before.filter(QStringLiteral("TT_ACTION_PARAMS:")).size(), 0);
    ASSERT_GT(before.filter(QStringLiteral("TT_JOB_PARAMS:")).size(), 0);
    const QList<int> jobs = demoJobs();
    ASSERT_GE(jobs.size(), 10);
    for (int part : jobs) {
        SCOPED_TRACE(part);
        const QList<int> oldIds = actionIdsOf(part);
        makeModel();
        load(part);
        model->SaveJob();
        model->CloseJob(1);
        const QStringList after = storedJobs();
        QStringList lost, gained;
        for (const QString& line : before)
            if (!after.contains(line))
                lost << line;
        for (const QString& line : after)
            if (!before.contains(line))
                gained << line;
        EXPECT_TRUE(lost.isEmpty() && gained.isEmpty())
            << "lost:\n" << lost.join(QLatin1Char('\n')).toStdString() << "\ngained:\n"
            << gained.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(after, before);
        for (int id : actionIdsOf(part))
            EXPECT_FALSE(oldIds.contains(id)) << id;
    }
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(JobLoadSave, TargetValuesLoadRoundedToHundredthsWithTiesToEven)
{
    const int part = jobByPicture("motorhalter");
    const int op = scalar(QStringLiteral("select min(A.VAR1) from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?"), {part});
    exec(QStringLiteral("update AKTION_01 set T = 12.3449, A = 12.346, T_MIN = 0.125, T_MAX = null, A_MIN = -0.375, "
                        "A_MAX = 0.386 where VAR1 = ?"), {op});
    load(part);
    const int row = model->operations().rowOfNumber(op);
    ASSERT_GE(row, 0);
    const OperationRow& loaded = model->operations().row(row);
    EXPECT_DOUBLE_EQ(loaded.t, 12.34);
    EXPECT_DOUBLE_EQ(loaded.a, 12.35);
    EXPECT_DOUBLE_EQ(loaded.tMin, 0.12);  // 12.5 hundredths: the even one
    EXPECT_DOUBLE_EQ(loaded.tMax, 0.0);   // empty
    EXPECT_DOUBLE_EQ(loaded.aMin, -0.38); // -37.5 hundredths: the even one
    EXPECT_DOUBLE_EQ(loaded.aMax, 0.39);
}

TEST_F(JobLoadSave, TheFrameHeightFollowsTheLoadedSteps)
{
    const int part = jobByPicture("abdeckplatte");
    exec(QStringLiteral("delete from ABLAUF where ABLAUF > 3 and AKTION in (select A.AKTION from AKTION A join BOLT B "
                        "on B.BOLT = A.BOLT where B.PART = ?)"), {part});
    load(part);
    EXPECT_EQ(left().recordCount(), 3);
    EXPECT_EQ(frame->height(), 92);
    model->CloseJob(2);

    exec(QStringLiteral("delete from ABLAUF where AKTION in (select A.AKTION from AKTION A join BOLT B "
                        "on B.BOLT = A.BOLT where B.PART = ?)"), {part});
    load(part);
    EXPECT_EQ(left().recordCount(), 0);
    EXPECT_EQ(frame->height(), 56);
}

TEST_F(JobLoadSave, AnOperationWithoutToolRowsIsDroppedAndItsRowDeletedAtTheNextSave)
{
    const int part = jobByPicture("lagerbock");
    const int pre = scalar(QStringLiteral("select min(A.VAR1) from AKTION A join BOLT B on B.BOLT = A.BOLT "
                                          "where B.PART = ? and A.STEP = -1"), {part});
    const int final = scalar(QStringLiteral("select min(A.VAR1) from AKTION A join BOLT B on B.BOLT = A.BOLT "
                                            "where B.PART = ? and A.STEP = 0"), {part});
    const QString preName = rows(QStringLiteral("select NAME from AKTION_01 where VAR1 = ?"), {pre}).value(0);
    exec(QStringLiteral("delete from AKTION_02 where VAR2 = ?"), {pre});
    load(part);
    EXPECT_EQ(model->operations().rowOfNumber(pre), -1);
    EXPECT_FALSE(model->operationNames().contains(preName));
    for (const SequenceStep& step : left().records()) {
        if (step.stage == -1) {
            EXPECT_EQ(step.operation, 0); // the dropped operation is used by no step
        }
    }
    // The pre-torque steps need an operation again before the job can be saved.
    try {
        model->ValidateJob();
        ADD_FAILURE() << "no validation failure";
    } catch (const JobError& error) {
        EXPECT_TRUE(error.text().endsWith(QStringLiteral(" : ") + _("Tool for pre-torque is not defined!!")))
            << error.text().toStdString();
    }
    for (int bolt : model->boltIds())
        model->SetStageOperation(-1, bolt, final);
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 = ?"), {pre}), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 = ?"), {final}), 1);
}

TEST_F(JobLoadSave, ABoltWithoutItsMarkerRowIsLoadedNotPlacedWithItsSteps)
{
    const int part = jobByPicture("halter_links");
    const int bolt = scalar(QStringLiteral("select min(BOLT) from BOLT where PART = ?"), {part});
    exec(QStringLiteral("delete from BOLTS_POSITION where BOLT = ?"), {bolt});
    load(part);
    ASSERT_NE(model->record(bolt), nullptr);
    EXPECT_FALSE(model->record(bolt)->placed);
    int steps = 0;
    for (const SequenceStep& step : left().records())
        steps += step.bolt == bolt;
    EXPECT_EQ(steps, 1);
}

TEST_F(JobLoadSave, AnUnusedNewOperationHasNoTargetRowAfterSaving)
{
    const int part = jobByPicture("motorhalter");
    load(part);
    const int at = model->operations().newOperation();
    OperationRow& op = model->operations().row(at);
    EXPECT_EQ(op.name, _("Operation ") + QString::number(at + 1));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 = ?"), {op.number}), 1);
    EXPECT_EQ(scalar(QStringLiteral("select VORSCHRIFT from AKTION_01 where VAR1 = ?"), {op.number}), 0);
    op.setToolCell(0, OperationRow::ToolTool, 5);
    const int number = op.number;
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 = ?"), {number}), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_02 where VAR2 = ?"), {number}), 0);
}

TEST_F(JobLoadSave, AnOperationWithAReworkRowIsSavedAsTwoToolRowsWithSeq1And2)
{
    const int part = jobByPicture("motorhalter");
    load(part);
    OperationList& ops = model->operations();
    const int at = ops.newOperation();
    OperationRow& op = ops.row(at);
    op.setToolCell(0, OperationRow::ToolTool, 5);
    op.setToolCell(0, OperationRow::ToolProgram, 3);
    EXPECT_EQ(ops.addRework(), QString());
    op.setToolCell(1, OperationRow::ToolTool, 7);
    op.setToolCell(1, OperationRow::ToolSocket, 2);
    EXPECT_EQ(op.toolCell(1, OperationRow::ToolType).toString(), QStringLiteral("rework"));
    const int bolt = model->boltIds().first();
    model->SetStageOperation(0, bolt, op.number);
    const int number = op.number;
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(rows(QStringLiteral("select TOOL, PROGRAM, SEQ, BIT, STATION from AKTION_02 where VAR2 = ? order by SEQ"), {number}),
              (QStringList{QStringLiteral("5|3|1|0|0"), QStringLiteral("7|0|2|2|0")}));
    EXPECT_EQ(rows(QStringLiteral("select VAR1, VAR2 from AKTION where BOLT = ? and STEP = 0"), {bolt}),
              QStringList{QStringLiteral("%1|%1").arg(number)});
}

TEST_F(JobLoadSave, ASaveThatFailsWritesNothingAndTheCorrectedSaveWritesEveryRowOnce)
{
    const int part = jobByPicture("getriebegehaeuse");
    const int steps = stepsOf(part);
    const int toolRows = int(toolRowsOf(part).size());
    load(part);
    const QStringList loaded = snapshot();

    tSST& first = *model->boltMarkers().begin()->second;
    first.name = QStringLiteral("S1-neu");
    first.taskProperties[QStringLiteral("schraube")] = QStringLiteral("M8x35");
    // The last step's description does not fit: the last action of the save fails.
    const int last = left().recordCount() - 1;
    left().setDescription(last, QByteArray(300, 'x'));
    try {
        model->SaveJob();
        ADD_FAILURE() << "the save went through";
    } catch (const JobError& error) {
        EXPECT_EQ(error.text(), _("The job was not saved."));
    }
    EXPECT_EQ(errors().size(), 1); // the engine's own text, shown by the action's insert
    EXPECT_EQ(snapshot(), loaded);
    EXPECT_EQ(first.name, QStringLiteral("S1-neu")); // the model stays for the next try

    prompt.clear();
    left().setDescription(last, QByteArray());
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(stepsOf(part), steps);
    EXPECT_EQ(int(toolRowsOf(part).size()), toolRows);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BOLT where PART = ? and NAME = 'S1-neu'"), {part}), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TT_TASK_PARAMS where VAL = 'M8x35'")), 1);
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(JobLoadSave, JobPropertiesAreReadWithTheJobAndWrittenWithIt)
{
    const int part = 1006;
    load(part);
    PropertyList& job = model->jobProperties();
    const int takt = job.rowOf(QStringLiteral("taktzeit"));
    const int drawing = job.rowOf(QStringLiteral("zeichnungsnr"));
    EXPECT_EQ(job.value(takt), QStringLiteral("52"));
    EXPECT_EQ(job.value(drawing), QStringLiteral("GT40-100-02"));
    EXPECT_TRUE(job.enter(takt, QStringLiteral(" 48 ")));
    EXPECT_TRUE(job.enter(drawing, QStringLiteral("(null)")));
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(rows(QStringLiteral("select NAME, VAL from TT_JOB_PARAMS where JOB = ? order by NAME"), {part}),
              QStringList{QStringLiteral("taktzeit|48")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TT_JOB_PARAMS where JOB = 1011")), 1) << "other jobs untouched";
}
