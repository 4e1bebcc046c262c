// Task, action and job properties in the job model: the rows of the task list, their
// entry rules, values kept per bolt and stage, and what is stored.
#include "JobFixture.h"

#include "base/Translation.h"

class JobProperties : public JobTest
{
public:
    void SetUp() override
    {
        JobTest::SetUp();
        openDemo();
        part = jobByPicture("flansch_dn50"); // pre-torque and final torque, no check torque
        // A property the configuration no longer names stays with the bolt.
        bolt = scalar(QStringLiteral("select min(BOLT) from BOLT where PART = ?"), {part});
        exec(QStringLiteral("insert into TT_TASK_PARAMS (TASK, NAME, VAL) values (?, 'alt', 'bleibt')"), {bolt});
        load(part);
        ASSERT_TRUE(db->LocateBolt(bolt));
        model->ShowTaskProperties(*model->record(bolt));
    }
    PropertyList& tasks() { return model->taskProperties(); }
    bool enter(const QString& title, const QString& text) { return tasks().enter(tasks().rowOf(title), text); }
    QString shown(const QString& title) { return tasks().value(tasks().rowOf(title)); }

    int part = 0;
    int bolt = 0;
};

TEST_F(JobProperties, TheTaskListShowsTheBoltsFixedDataAndItsProperties)
{
    const JobModel::TaskRows& rows = model->taskRows();
    const tSST& r = *model->record(bolt);
    EXPECT_EQ(tasks().value(rows.name), r.name);
    EXPECT_EQ(tasks().value(rows.number), QString::number(model->BoltNumber(bolt)));
    EXPECT_EQ(tasks().value(rows.stepNo[0]), QString::number(r.preStepNo));
    EXPECT_NE(r.preStepNo, 0);
    EXPECT_EQ(tasks().value(rows.stepNo[2]), QStringLiteral("0"));
    EXPECT_EQ(tasks().value(rows.operation[2]), QString()); // no check-torque step: empty, not "0"
    EXPECT_TRUE(tasks().rows().at(rows.operation[0]).editable);
    EXPECT_FALSE(tasks().rows().at(rows.operation[2]).editable) << "no check-torque step";
    EXPECT_FALSE(tasks().rows().at(rows.posSensor).editable);
    EXPECT_EQ(shown(QStringLiteral("schraube")), QStringLiteral("M12x50 8.8 Sechskant"));
    EXPECT_EQ(tasks().rowOf(QStringLiteral("alt")), -1) << "only configured names have a row";
    EXPECT_EQ(r.taskProperties.value(QStringLiteral("alt")), QStringLiteral("bleibt"));
}

TEST_F(JobProperties, EntriesAreTrimmedCheckedAndOnlyRealValuesStored)
{
    EXPECT_TRUE(enter(QStringLiteral("anzahl"), QStringLiteral("  42 ")));
    EXPECT_FALSE(enter(QStringLiteral("anzahl"), QStringLiteral("4.2")));
    EXPECT_EQ(shown(QStringLiteral("anzahl")), QStringLiteral("42"));
    EXPECT_TRUE(enter(QStringLiteral("schraube"), QStringLiteral("   ")));
    EXPECT_EQ(shown(QStringLiteral("schraube")), QString());
    EXPECT_TRUE(enter(_("Number"), QStringLiteral(" 7 ")));
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(rows(QStringLiteral("select NAME, VAL from TT_TASK_PARAMS where TASK = ? order by NAME"), {bolt}),
              (QStringList{QStringLiteral("Number|7"), QStringLiteral("alt|bleibt"), QStringLiteral("anzahl|42")}));
    EXPECT_EQ(rows(QStringLiteral("select SEQ from BOLT where BOLT = ?"), {bolt}),
              QStringList{QString::number(1)}) << "the number entry does not renumber the bolt";
}

TEST_F(JobProperties, TheNullTextIsShownEmptyAndNotStored)
{
    EXPECT_TRUE(enter(QStringLiteral("schraube"), QStringLiteral("(null)")));
    EXPECT_EQ(shown(QStringLiteral("schraube")), QString());
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(rows(QStringLiteral("select NAME from TT_TASK_PARAMS where TASK = ? order by NAME"), {bolt}),
              QStringList{QStringLiteral("alt")});
}

TEST_F(JobProperties, ChoosingAnOperationInAStageRowSetsThatStepOnly)
{
    const tSST& r = *model->record(bolt);
    const int final = r.finalOperation;
    OperationList& ops = model->operations();
    const int added = ops.row(ops.newOperation()).number;
    const QString name = ops.row(ops.rowOfNumber(added)).name;
    EXPECT_TRUE(tasks().enter(model->taskRows().operation[0], name));
    model->BoltStepNumbers(*model->record(bolt));
    EXPECT_EQ(r.preOperation, added);
    EXPECT_EQ(r.finalOperation, final);
    // A stage row of a bolt without that step takes no entry.
    EXPECT_FALSE(tasks().enter(model->taskRows().operation[2], name));
}

TEST_F(JobProperties, ActionPropertiesBelongToTheFocusedStep)
{
    PropertyList& actions = model->actionProperties();
    const int hint = actions.rowOf(QStringLiteral("hinweis"));
    const int repeats = actions.rowOf(QStringLiteral("wiederholungen"));
    EXPECT_FALSE(actions.enter(hint, QStringLiteral("x")));

    left().focusRecord(left().findRecord(bolt, -1));
    ASSERT_EQ(frame->FocusedBoltAndStage().bolt, bolt);
    EXPECT_TRUE(actions.enter(hint, QStringLiteral(" erst handfest ")));
    EXPECT_FALSE(actions.enter(repeats, QStringLiteral("zwei")));
    EXPECT_TRUE(actions.enter(repeats, QStringLiteral("2")));
    const tSST& r = *model->record(bolt);
    EXPECT_EQ(r.actionProperties[-1].value(QStringLiteral("hinweis")), QStringLiteral("erst handfest"));
    EXPECT_EQ(r.actionProperties[0].value(QStringLiteral("hinweis")), QString());

    actions.clearValues();
    model->ShowActionProperties(bolt, -1);
    EXPECT_EQ(actions.value(hint), QStringLiteral("erst handfest"));
    model->SaveJob();
    model->CloseJob(1);
    EXPECT_EQ(rows(QStringLiteral("select STEP, NAME, VAL from TT_ACTION_PARAMS where TASK = ? order by STEP, NAME"), {bolt}),
              (QStringList{QStringLiteral("-1|hinweis|erst handfest"), QStringLiteral("-1|wiederholungen|2")}));
}
