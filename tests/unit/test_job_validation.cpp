// The checks before a job is saved, each failure with its exact message, every failure
// found in the order of the checks.
#include "JobFixture.h"

#include "jobeditor/JobError.h"
#include "base/Translation.h"

#include <functional>

// Job 7 with three bolts: id 70 is the bolt list's second (S2), 71 the first (S1), 72 the
// third (S3). Every bolt starts with a final-torque step using operation "M8".
class JobValidation : public JobTest
{
public:
    // Job 7's rows are inserted before load(7), because the model reads bolts and positions only
    // when the job is loaded; the operation and the three steps are then added to the loaded
    // model, not to the database.
    void SetUp() override
    {
        JobTest::SetUp();
        addPart(7, QStringLiteral("Job7"));
        // Each pair is (bolt id, sequence): the name S<seq> follows the sequence, so id 71 becomes
        // S1 although 70 is the smaller id.
        for (const auto& [bolt, seq] : {std::pair{70, 2}, std::pair{71, 1}, std::pair{72, 3}}) {
            exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (?, ?, 7, ?, 0)"),
                 {bolt, QStringLiteral("S%1").arg(seq), seq});
            exec(QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (?, 0.5, 0.5, 20)"), {bolt});
        }
        load(7);
        OperationList& ops = model->operations();
        // newOperation returns a row index; the steps store the operation's number, so that number
        // is kept in op for SetUp and for each case.
        op = ops.row(ops.newOperation()).number;
        // Giving the first tool row tool 1 completes the operation, so only a case's own change
        // can make the tool check fail.
        ops.row(0).setToolCell(0, OperationRow::ToolTool, 1);
        // An empty result means the rename was accepted; every expected operation message starts
        // with "M8 : ".
        ASSERT_EQ(ops.renameOperation(0, QStringLiteral("M8")), QString());
        // Step numbers 1 to 3 follow the bolt list's order S1, S2, S3, each at stage 0; the cases
        // below use -1 for pre-torque and 1 for check torque.
        step(1, 71, 0, op);
        step(2, 70, 0, op);
        step(3, 72, 0, op);
    }

    // Appends a row to the step list with the bolt's number as the model gives it and an empty
    // description; nothing keeps number or stage unique, which the multiple-definition cases rely
    // on.
    void step(int number, int bolt, int stage, int operation)
    {
        left().append(number, model->BoltNumber(bolt), bolt, operation, stage, QByteArray());
    }
    // The record of `bolt` at `stage` in the saved sequence.
    int recordOf(int bolt, int stage) { return left().findRecord(bolt, stage); }

    // ValidateJob reports failure only by throwing JobError; the text holds every failure found,
    // one per line, and an empty result means the job passed.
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

// The pre-torque is appended after the final torque and moved to the front with MoveStep, so the
// order pre, final, check holds; afterwards the empty program cell of the tool row reads 0.
TEST_F(JobValidation, AJobWithEveryStepInOrderPassesAndEmptyProgramsBecomeZero)
{
    step(4, 71, -1, op);
    left().MoveStep(recordOf(71, -1), 1);
    step(5, 71, 1, op);
    EXPECT_EQ(failure(), QString());
    EXPECT_EQ(model->operations().row(0).toolCell(0, OperationRow::ToolProgram), QVariant(0));
}

// message is a function, not a string, so _() translates when the test body runs, under the
// language set at that time rather than at static initialisation.
struct ValidationCase
{
    const char* what;
    std::function<void(JobValidation&, int op)> setUp;
    std::function<QString()> message;
};

// The case as the test list names it.
inline void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.what;
}

class ValidationFailures : public JobValidation, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(ValidationFailures, AFailedCheckIsReportedWithItsMessage)
{
    GetParam().setUp(*this, op);
    EXPECT_EQ(failure(), GetParam().message()) << GetParam().what;
}

namespace {
// Prefix of a message about bolt S1: its sequence, its name, then the translated text.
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
         // addRework adds a second tool row; only that row loses its tool, and the message names
         // the operation rather than a bolt.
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
         // The pre-torque without operation is moved in front so that the order check passes and
         // only the missing tool is reported.
         t.step(4, 71, -1, 0);
         t.left().MoveStep(t.recordOf(71, -1), 1);
     },
     [] { return s1("Tool for pre-torque is not defined!!"); }},
    {"check torque before final torque",
     [](JobValidation& t, int op) {
         // The check torque takes step 4 and the final torque is renumbered to 5, putting the
         // check before it.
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
         // Both pre-torque rows have step 0, before the final torque's 1, so only the duplicate is
         // reported; these messages have no " : " after the bolt.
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
    {"two bolts failing: both, the smaller bolt id first, whatever the list order",
     [](JobValidation& t, int) {
         // S1's record comes first in the list, yet the expected text reports S2 (id 70) before S1
         // (id 71).
         t.left().setOperation(t.recordOf(71, 0), 0);
         t.left().setOperation(t.recordOf(70, 0), 0);
     },
     [] {
         return QStringLiteral("2:S2 : ") + _("Tool for final torque is not defined!") + QStringLiteral("\n1:S1 : ")
                + _("Tool for final torque is not defined!");
     }},
    {"a bolt without final torque is not compared with it; its other steps are checked",
     [](JobValidation& t, int) {
         // Stage -2 removes every step of bolt 71, as in "no steps at all"; the added pre-torque
         // has no operation and no final torque to be compared with.
         t.frame->RemoveBoltSteps(71, -2);
         t.step(4, 71, -1, 0);
     },
     [] { return s1("final torque is not defined!") + QLatin1Char('\n') + s1("Tool for pre-torque is not defined!!"); }},
    {"problems of operations and bolts together, in the order of the checks",
     [](JobValidation& t, int) {
         // Torque 25 above T(+) 20 breaks the operation, and S3's final torque loses its
         // operation; the bolt's message comes first in the expected text.
         t.model->operations().row(0).t = 25;
         t.model->operations().row(0).tMax = 20;
         t.left().setOperation(t.recordOf(72, 0), 0);
     },
     [] {
         return QStringLiteral("3:S3 : ") + _("Tool for final torque is not defined!") + QStringLiteral("\nM8 : ")
                + _("%1 lies above %2!").arg(_("Torque") + QStringLiteral(" 25"), _("T(+)") + QStringLiteral(" 20"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, ValidationFailures, ::testing::ValuesIn(validationCases));

// The values of the one operation "M8" (T(-), Torque, T(+), A(-), Angle, A(+)) against what a
// station would execute: 0 as a limit means none.
struct PlausibilityCase
{
    // Written in this order to tMin, t, tMax, aMin, a, aMax of row 0.
    double values[6];
    QStringList problems; // after "M8 : "
};

// The case as the test list names it.
inline void PrintTo(const PlausibilityCase& c, std::ostream* os)
{
    *os << "{" << c.values[0];
    for (int i = 1; i < 6; ++i)
        *os << ", " << c.values[i];
    *os << "}";
}

class Plausibility : public JobValidation, public ::testing::WithParamInterface<PlausibilityCase> {};

TEST_P(Plausibility, ImplausibleValuesAreReportedPerOperation)
{
    // The pointers are listed in the same order as values, so values[i] lands in the matching
    // field.
    OperationRow& row = model->operations().row(0);
    double* targets[] = {&row.tMin, &row.t, &row.tMax, &row.aMin, &row.a, &row.aMax};
    for (int i = 0; i < 6; ++i)
        *targets[i] = GetParam().values[i];
    QStringList expected;
    for (const QString& problem : GetParam().problems)
        expected << QStringLiteral("M8 : ") + problem;
    EXPECT_EQ(failure(), expected.join(QLatin1Char('\n')));
    // M8 is the only operation, so every problem CheckJob returns must point to row 0.
    for (const JobProblem& problem : model->CheckJob())
        EXPECT_EQ(problem.operationRow, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Plausibility,
    ::testing::Values(PlausibilityCase{{23, 25, 27, 15, 30, 45}, {}},
                      PlausibilityCase{{0, 25, 0, 0, 30, 0}, {}},       // no limits
                      PlausibilityCase{{25, 25, 25, 30, 30, 30}, {}},   // on the limits
                      PlausibilityCase{{23, 25, 0, 0, 360, 0}, {}},     // one limit each
                      PlausibilityCase{{0, 0, 0, 0, 0, 0}, {}},
                      PlausibilityCase{{-1, 25, 27, 15, -30, 45}, {"T(-) -1 is negative!", "Angle -30 is negative!",
                                                                   "Angle -30 lies below A(-) 15!"}},
                      PlausibilityCase{{23, 22.5, 27, 15, 30, 20}, {"Torque 22.5 lies below T(-) 23!",
                                                                    "Angle 30 lies above A(+) 20!"}},
                      PlausibilityCase{{28, 25, 27, 50, 30, 0}, {"T(-) 28 lies above T(+) 27!",
                                                                 "Angle 30 lies below A(-) 50!"}},
                      PlausibilityCase{{0, 30.01, 30, 0, 0, 0}, {"Torque 30.01 lies above T(+) 30!"}}));
