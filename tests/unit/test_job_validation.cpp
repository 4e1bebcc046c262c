// The checks before a job is saved, each failure with its exact message, in their order.
#include "JobFixture.h"

#include "jobeditor/JobError.h"
#include "base/Translation.h"

#include <functional>

// Job 7 with three bolts: id 70 is the bolt list's second (S2), 71 the first (S1), 72 the
// third (S3). Every bolt starts with a final-torque step using operation "M8".
class JobValidation : public JobTest
{
public:
    void SetUp() override
    {
        JobTest::SetUp();
        addPart(7, QStringLiteral("Job7"));
        for (const auto& [bolt, seq] : {std::pair{70, 2}, std::pair{71, 1}, std::pair{72, 3}}) {
            exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (?, ?, 7, ?, 0)"),
                 {bolt, QStringLiteral("S%1").arg(seq), seq});
            exec(QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (?, 0.5, 0.5, 20)"), {bolt});
        }
        load(7);
        OperationList& ops = model->operations();
        op = ops.row(ops.newOperation()).number;
        ops.row(0).setToolCell(0, OperationRow::ToolTool, 1);
        ASSERT_EQ(ops.renameOperation(0, QStringLiteral("M8")), QString());
        step(1, 71, 0, op);
        step(2, 70, 0, op);
        step(3, 72, 0, op);
    }

    void step(int number, int bolt, int stage, int operation)
    {
        left().append(number, model->BoltNumber(bolt), bolt, operation, stage, QByteArray());
    }
    // The record of `bolt` at `stage` in the saved sequence.
    int recordOf(int bolt, int stage) { return left().findRecord(bolt, stage); }

    QString failure()
    {
        try {
            model->ValidateJob();
        } catch (const JobError& error) {
            return error.text();
        }
        return QString();
    }

    int op = 0;
};

TEST_F(JobValidation, AJobWithEveryStepInOrderPassesAndEmptyProgramsBecomeZero)
{
    step(4, 71, -1, op);
    left().MoveStep(recordOf(71, -1), 1);
    step(5, 71, 1, op);
    EXPECT_EQ(failure(), QString());
    EXPECT_EQ(model->operations().row(0).toolCell(0, OperationRow::ToolProgram), QVariant(0));
}

struct ValidationCase
{
    const char* what;
    std::function<void(JobValidation&, int op)> setUp;
    std::function<QString()> message;
};

class ValidationFailures : public JobValidation, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(ValidationFailures, TheFirstFailedCheckIsReportedWithItsMessage)
{
    GetParam().setUp(*this, op);
    EXPECT_EQ(failure(), GetParam().message()) << GetParam().what;
}

namespace {
QString s1(const char* text)
{
    return QStringLiteral("1:S1 : ") + _(text);
}
} // namespace

const ValidationCase validationCases[] = {
    {"blank operation name",
     [](JobValidation& t, int) { t.model->operations().row(0).name = QStringLiteral("   "); },
     [] { return _("Operation name is missing!"); }},
    {"second tool row without tool, first complete",
     [](JobValidation& t, int) {
         OperationList& ops = t.model->operations();
         ops.addRework();
         ops.row(0).setToolCell(1, OperationRow::ToolTool, 0);
     },
     [] { return QStringLiteral("M8 : ") + _("tool is not defined!"); }},
    {"no steps at all",
     [](JobValidation& t, int) { t.frame->RemoveBoltSteps(71, -2); },
     [] { return s1("final torque is not defined!"); }},
    {"final torque without operation",
     [](JobValidation& t, int) { t.left().setOperation(t.recordOf(71, 0), 0); },
     [] { return s1("Tool for final torque is not defined!"); }},
    {"pre-torque after final torque",
     [](JobValidation& t, int op) { t.step(4, 71, -1, op); },
     [] { return s1("pre-torque has to precede the final torque!"); }},
    {"pre-torque at the final torque's step",
     [](JobValidation& t, int op) { t.step(1, 71, -1, op); },
     [] { return s1("pre-torque and final torque sequence numbers must be different!"); }},
    {"pre-torque without operation",
     [](JobValidation& t, int) {
         t.step(4, 71, -1, 0);
         t.left().MoveStep(t.recordOf(71, -1), 1);
     },
     [] { return s1("Tool for pre-torque is not defined!!"); }},
    {"check torque before final torque",
     [](JobValidation& t, int op) {
         t.step(4, 71, 1, op);
         t.left().setStepNumber(t.recordOf(71, 0), 5);
     },
     [] { return s1("final torque has to precede the check torque!"); }},
    {"check torque at the final torque's step",
     [](JobValidation& t, int op) { t.step(1, 71, 1, op); },
     [] { return s1("final torque and check torque sequence numbers must be different!"); }},
    {"check torque without operation",
     [](JobValidation& t, int) { t.step(4, 71, 1, 0); },
     [] { return s1("Tool for bolt's check torque is not defined!!"); }},
    {"two pre-torque rows",
     [](JobValidation& t, int op) {
         t.step(0, 71, -1, op);
         t.step(0, 71, -1, op);
     },
     [] { return QStringLiteral("1:S1") + _("(pre-torque) - multiple definition"); }},
    {"two final-torque rows",
     [](JobValidation& t, int op) { t.step(4, 71, 0, op); },
     [] { return QStringLiteral("1:S1") + _("(final torque) - multiple definition"); }},
    {"two check-torque rows",
     [](JobValidation& t, int op) {
         t.step(4, 71, 1, op);
         t.step(5, 71, 1, op);
     },
     [] { return QStringLiteral("1:S1") + _("(check torque) - multiple definition"); }},
    {"two bolts failing: the smaller bolt id first, whatever the list order",
     [](JobValidation& t, int) {
         t.left().setOperation(t.recordOf(71, 0), 0);
         t.left().setOperation(t.recordOf(70, 0), 0);
     },
     [] { return QStringLiteral("2:S2 : ") + _("Tool for final torque is not defined!"); }},
};

INSTANTIATE_TEST_SUITE_P(Table, ValidationFailures, ::testing::ValuesIn(validationCases));
