// The rows of the tightening sequence: adding, removing and moving steps, groups, the
// parallel column, the frame height and the 16-bit operation numbers.
#include "SequenceFixture.h"

#include "sequence/OperationNumber.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <array>

namespace {

// Describes one AddStep case. Rows are written as step number, bolt letter and stage letter, so
// "3Bf" is bolt B at step 3. Stage 0 gives 'f', -1 gives 'p' and 1 gives 'c'. Stages 2 and -2 are
// refused.
struct AddCase
{
    const char* name;
    const char* left;
    const char* right; // nullptr: no parallel column
    char bolt;
    int stage;
    // The expected return of AddStep. It is -1 for a refused stage. Otherwise it is a record
    // index: the existing row's index, or the new row's index (3 for "1Af 3Bf 3Cf" plus A). With a
    // parallel column it is the new row's index there: 2, where the left column would give 3.
    int answer;
    const char* leftAfter;
    const char* rightAfter;
    // The expected frame height in pixels, which is 56 + 18 × (rows − 1). One row gives 56, two
    // give 74 and four give 110. An empty column also gives 56.
    int height;
};

// Lets GoogleTest print a case by its description instead of its raw bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

// The new number is one above the highest step, whatever the row count. "1Af 3Bf 3Cf" therefore
// gets step 4, not 3. In the parallel case, D becomes 4 on the left and 3 on the right, since each
// column counts its own steps.
const AddCase addCases[] = {
    {"the first row is step 1 at 56 pixels", "", nullptr, 'A', 0, 0, "1Af", nullptr, 56},
    {"each further row adds 18 pixels", "1Af", nullptr, 'B', -1, 1, "1Af 2Bp", nullptr, 74},
    {"an existing row is answered, nothing added", "1Af 2Bf", nullptr, 'B', 0, 1, "1Af 2Bf", nullptr, 74},
    {"stage 2 is refused", "1Af", nullptr, 'B', 2, -1, "1Af", nullptr, 56},
    {"stage minus 2 is refused", "1Af", nullptr, 'A', -2, -1, "1Af", nullptr, 56},
    {"the number follows the highest, groups too", "1Af 3Bf 3Cf", nullptr, 'A', 1, 3, "1Af 3Bf 3Cf 4Ac", nullptr, 110},
    {"the parallel column numbers its own and its row is answered", "1Af 2Bf 3Cf", "1Af 2Cf", 'D', 0, 2,
     "1Af 2Bf 3Cf 4Df", "1Af 2Cf 3Df", 110},
    {"an existing row adds nothing to the parallel column either", "1Af 2Bf", "1Af", 'B', 0, 1, "1Af 2Bf", "1Af", 74},
};

class AddStepTest : public SequenceTest, public ::testing::WithParamInterface<AddCase> {};

} // namespace

TEST_P(AddStepTest, AddsAtTheEndOrAnswersTheExistingRow)
{
    // The case name goes through caseName to become the instance name, so each case shows as its
    // own test.
    const AddCase& c = GetParam();
    loadLeft(c.left);
    if (c.right)
        parallel(c.right);
    // The row is added to every column. The existing-row check happens before anything is added,
    // so neither column grows.
    EXPECT_EQ(frame.AddStep(boltId(QChar(c.bolt)), c.stage), c.answer);
    EXPECT_EQ(records(frame.left()), QString::fromLatin1(c.leftAfter));
    if (c.right) {
        EXPECT_EQ(records(*frame.sequence(1)), QString::fromLatin1(c.rightAfter));
    }
    EXPECT_EQ(frame.height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddStepTest, ::testing::ValuesIn(addCases),
                         [](const auto& info) { return caseName(info.param.name); });

namespace {

struct RemoveCase
{
    const char* name;
    const char* left;
    const char* right;
    char bolt;
    // Stage 0 removes the final row, -1 only the first pre-torque row, and -2 every row of the
    // bolt in every stage.
    int stage;
    const char* leftAfter;
    const char* rightAfter;
    int height;
};

void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

// Removal closes up the numbers. Removing C from "1Af 2Bf 2Cf 3Df" leaves step 2 held by B, so D
// stays at 3. Removing A with -2 from "1Ap 2Af 3Bf 4Ac 5Cf" leaves B and C renumbered to 1 and 2.
const RemoveCase removeCases[] = {
    {"the only final row at step 3 of 5", "1Af 2Bf 3Cf 4Df 5Ef", nullptr, 'C', 0, "1Af 2Bf 3Df 4Ef", nullptr, 110},
    {"a grouped row leaves every other number", "1Af 2Bf 2Cf 3Df", nullptr, 'C', 0, "1Af 2Bf 3Df", nullptr, 92},
    {"-2 takes pre-torque, final and check torque", "1Ap 2Af 3Bf 4Ac 5Cf", nullptr, 'A', -2, "1Bf 2Cf", nullptr, 74},
    {"-2 also takes a second row of a stage from stored data", "1Ap 2Bp 3Af 4Ap", nullptr, 'A', -2, "1Bp", nullptr, 56},
    {"one stage takes its first row only", "1Ap 2Af 3Ap", nullptr, 'A', -1, "1Af 2Ap", nullptr, 74},
    {"every column loses the row", "1Af 2Bf 3Cf", "1Cf 2Bf 3Af", 'B', 0, "1Af 2Cf", "1Cf 2Af", 74},
    {"the last row: 56 pixels", "1Af", nullptr, 'A', -2, "", nullptr, 56},
    {"a bolt without such a row changes nothing", "1Af 2Bf", nullptr, 'C', 0, "1Af 2Bf", nullptr, 74},
    {"the height follows the left column only", "1Af 2Bf", "1Af 2Bf 3Cf 4Df", 'D', 0, "1Af 2Bf", "1Af 2Bf 3Cf", 74},
};

class RemoveBoltStepsTest : public SequenceTest, public ::testing::WithParamInterface<RemoveCase> {};

} // namespace

TEST_P(RemoveBoltStepsTest, RemovesAndClosesUp)
{
    const RemoveCase& c = GetParam();
    loadLeft(c.left);
    if (c.right)
        parallel(c.right);
    frame.setHeight(300); // whatever it was: the rows decide
    // Removal reaches every column. The height is then recomputed from the left column alone: two
    // rows give 74 even when the right column keeps three.
    frame.RemoveBoltSteps(boltId(QChar(c.bolt)), c.stage);
    EXPECT_EQ(records(frame.left()), QString::fromLatin1(c.leftAfter));
    if (c.right) {
        EXPECT_EQ(records(*frame.sequence(1)), QString::fromLatin1(c.rightAfter));
    }
    EXPECT_EQ(frame.height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveBoltStepsTest, ::testing::ValuesIn(removeCases),
                         [](const auto& info) { return caseName(info.param.name); });

namespace {

struct MoveCase
{
    const char* name;
    const char* rows;
    // The record index of the row to move, not its displayed position. The move carries the
    // record's whole group along with it.
    int record;
    int newStep;
    const char* shownAfter;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// Moving down shifts the steps in between up by one. Moving up shifts them down. A group sitting
// on the target number shifts whole: D to 2 in "1Af 2Bf 2Cf 3Df" pushes B and C together to 3.
const MoveCase moveCases[] = {
    {"5 to 2: 2, 3, 4 become 3, 4, 5", "1Af 2Bf 3Cf 4Df 5Ef", 4, 2, "1Af 2Ef 3Bf 4Cf 5Df"},
    {"2 to 5: 3, 4, 5 become 2, 3, 4", "1Af 2Bf 3Cf 4Df 5Ef", 1, 5, "1Af 2Cf 3Df 4Ef 5Bf"},
    {"a group at 5 moves to 2 as a whole", "1Af 2Bf 3Cf 4Df 5Ef 5Ff", 5, 2, "1Af 2Ef 2Ff 3Bf 4Cf 5Df"},
    {"onto a group's number: the group shifts whole", "1Af 2Bf 2Cf 3Df", 3, 2, "1Af 2Df 3Bf 3Cf"},
    {"its own number: nothing", "1Af 2Bf 3Cf", 1, 2, "1Af 2Bf 3Cf"},
};

class MoveStepTest : public SequenceTest, public ::testing::WithParamInterface<MoveCase> {};

} // namespace

TEST_P(MoveStepTest, MovesTheWholeStep)
{
    const MoveCase& c = GetParam();
    loadLeft(c.rows);
    // The outcome is checked with shown, in display order, because a move changes the numbers, not
    // the record order.
    frame.MoveStep(frame.left(), c.record, c.newStep);
    EXPECT_EQ(shown(frame.left()), QString::fromLatin1(c.shownAfter));
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveStepTest, ::testing::ValuesIn(moveCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(SequenceTest, RowsOfOneNumberShowInRecordOrderAndTheHighestLeads)
{
    // The display sorts by step number. Rows that share a number keep their record order, so C
    // (record 0) comes before B (record 2).
    loadLeft("2Cf 1Af 2Bf 3Df");
    EXPECT_EQ(shown(frame.left()), QStringLiteral("1Af 2Cf 2Bf 3Df"));
    // GroupLeader takes record indexes. It answers with the leader's record index, or -1 for a row
    // that has no partner.
    EXPECT_EQ(frame.GroupLeader(frame.left(), 0), 0); // C stands highest of its group
    EXPECT_EQ(frame.GroupLeader(frame.left(), 2), 0);
    EXPECT_EQ(frame.GroupLeader(frame.left(), 1), -1); // A has no partner
    EXPECT_EQ(frame.GroupLeader(frame.left(), 3), -1);
    // grouped rows cannot be selected, the others can
    for (int p = 0; p < 4; ++p) {
        // Here p is a displayed row. Positions 1 and 2 are C and B of group 2, and neither of them
        // is selectable, the leader included.
        const bool grouped = p == 1 || p == 2;
        EXPECT_EQ(bool(frame.left().flags(frame.left().index(p, 0)) & Qt::ItemIsSelectable), !grouped) << p;
    }
}

TEST_F(SequenceTest, BoltStepNumbersReadTheLeftColumnOnly)
{
    // Operations are set on records 0, 1 and 4. Record 3, the check-torque row, keeps 0.
    loadLeft("1Ap 2Af 3Bf 4Ac 5Ap");
    frame.left().setOperation(0, 7);
    frame.left().setOperation(1, 8);
    frame.left().setOperation(4, 9);
    parallel("1Bp 2Bf");

    // A stage that has a row but no operation reports 0. A stage with no row reports step 0 and
    // operation -1.
    const BoltSteps a = frame.BoltStepNumbers(boltId(u'A'));
    // the later pre-torque row wins; the check-torque row has no operation
    EXPECT_EQ((std::array<int, 6>{a.preStepNo, a.finalStepNo, a.checkStepNo, a.preOperation, a.finalOperation,
                                  a.checkOperation}),
              (std::array<int, 6>{5, 2, 4, 9, 8, 0}));
    // The parallel column's "1Bp" is ignored. B therefore has no pre-torque row and shows -1 for
    // it.
    const BoltSteps b = frame.BoltStepNumbers(boltId(u'B'));
    EXPECT_EQ((std::array<int, 6>{b.preStepNo, b.finalStepNo, b.checkStepNo, b.preOperation, b.finalOperation,
                                  b.checkOperation}),
              (std::array<int, 6>{0, 3, 0, -1, 0, -1}));
    // A bolt with no rows anywhere gives zero for every step and -1 for every operation.
    const BoltSteps none = frame.BoltStepNumbers(boltId(u'H'));
    EXPECT_EQ((std::array<int, 6>{none.preStepNo, none.finalStepNo, none.checkStepNo, none.preOperation,
                                  none.finalOperation, none.checkOperation}),
              (std::array<int, 6>{0, 0, 0, -1, -1, -1}));
}

TEST_F(SequenceTest, TheParallelColumnIsCreatedOnceAndDeletedOnlyWhenThere)
{
    frame.deletealternativeAblaufClick(); // none there: nothing
    EXPECT_EQ(frame.sequenceCount(), 1);

    loadLeft("1Af 2Bp 3Bf");
    frame.left().setOperation(2, 12);
    frame.left().setDescription(2, "\xEF\xBB\xBFnote");
    QSignalSpy created(&frame, &tTighteningFrame::sequenceCreated);
    // The second call must not create a second column: the spy sees a single sequenceCreated.
    frame.createalternativeTool1Click();
    frame.createalternativeTool1Click();
    ASSERT_EQ(created.count(), 1);
    ASSERT_EQ(frame.sequenceCount(), 2);
    tStaffel& right = *frame.sequence(1);
    // The copy takes the rows and their operations but not their descriptions.
    EXPECT_EQ(records(right), QStringLiteral("1Af 2Bp 3Bf"));
    EXPECT_EQ(right.record(2).operation, 12);
    EXPECT_TRUE(right.record(2).description.isEmpty());

    // the right column's own changes stay its own; a later step reaches both
    frame.MoveStep(right, 2, 1);
    // The move applies to the right column only. The added step reaches both columns and is
    // numbered 4 in each.
    frame.AddStep(boltId(u'C'), 0);
    EXPECT_EQ(shown(frame.left()), QStringLiteral("1Af 2Bp 3Bf 4Cf"));
    EXPECT_EQ(shown(right), QStringLiteral("1Bf 2Af 3Bp 4Cf"));

    // focused there, then deleted: nothing points at it any more
    right.focusRecord(0);
    EXPECT_EQ(frame.focusedSequence(), &right);
    QSignalSpy deleted(&frame, &tTighteningFrame::sequenceAboutToBeDeleted);
    frame.deletealternativeAblaufClick();
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(frame.sequenceCount(), 1);
    EXPECT_EQ(frame.sequence(1), nullptr);
    EXPECT_EQ(frame.focusedSequence(), nullptr);
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, -1);
    // With no column focused, the description has nowhere to go, so the left column's record 2
    // keeps its text.
    frame.SetFocusedDescription(QStringLiteral("goes nowhere"));
    frame.AddStep(boltId(u'D'), 0);
    EXPECT_EQ(records(frame.left()), QStringLiteral("1Af 2Bp 3Bf 4Cf 5Df"));
    EXPECT_EQ(frame.left().record(2).description, QByteArray("\xEF\xBB\xBFnote"));
}

TEST_F(SequenceTest, ClearingEveryColumnKeepsTheParallelOneEmptyAndTheHeightAt56)
{
    loadLeft("1Af 2Bf 3Cf");
    parallel("1Af");
    frame.left().focusRecord(1);
    // Clearing empties both columns but keeps the parallel one in place. It also resets the height
    // to the one-row 56 and drops the focus.
    frame.clearSequences();
    EXPECT_EQ(frame.left().recordCount(), 0);
    ASSERT_EQ(frame.sequenceCount(), 2);
    EXPECT_EQ(frame.sequence(1)->recordCount(), 0);
    EXPECT_EQ(frame.height(), 56);
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, -1);
    EXPECT_EQ(frame.focusedRecord(), -1);
}

TEST_F(SequenceTest, OperationNumbersAbove32767AreRefusedNotWrapped)
{
    loadLeft("1Af 2Bf");
    frame.left().setOperation(0, 32767);
    EXPECT_EQ(frame.left().record(0).operation, 32767);

    // An operation must fit a signed 16-bit value, so 32767 is the largest accepted. Each value
    // here lies outside the range on one side or the other.
    for (int number : {32768, 40000, 65537, -32769}) {
        try {
            frame.left().setOperation(1, number);
            ADD_FAILURE() << number << " was taken";
        } catch (const OperationNumberError& e) {
            EXPECT_EQ(e.number(), number);
            EXPECT_TRUE(e.text().contains(QString::number(number))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("32767"))) << e.text().toStdString();
        }
        // A refused value leaves the record's old operation in place.
        EXPECT_EQ(frame.left().record(1).operation, 0) << number;
    }
    // loading refuses the row instead of storing another operation
    EXPECT_THROW(frame.left().append(3, 0, boltId(u'C'), 40000, 0, {}), OperationNumberError);
    EXPECT_EQ(records(frame.left()), QStringLiteral("1Af 2Bf"));
    // 40000 would wrap to -25536: no row is taken for it
    frame.left().setOperation(1, -25536);
    // The clear compares the full number. 40000 therefore matches no row, and the row holding
    // -25536 survives.
    frame.ClearOperationInSteps(40000);
    EXPECT_EQ(frame.left().record(1).operation, -25536);
}

TEST_F(SequenceTest, ClearingAndRefreshingAnOperationTouchesItsRowsOnly)
{
    loadLeft("1Af 2Bf 3Cf");
    frame.left().setOperation(0, 5);
    frame.left().setOperation(2, 5);
    frame.left().setOperation(1, 6);
    tStaffel& right = parallel("1Cf");
    right.setOperation(0, 5);

    QSignalSpy changed(&frame.left(), &QAbstractItemModel::dataChanged);
    // Two left rows hold operation 5. The spy listens on the left column only, so the right
    // column's row does not count toward the two signals.
    frame.RefreshOperationInSteps(5);
    ASSERT_EQ(changed.count(), 2);
    for (const QList<QVariant>& signal : changed) {
        const QModelIndex cell = signal.at(0).toModelIndex();
        EXPECT_EQ(cell.column(), tStaffel::OperationColumn);
        EXPECT_EQ(cell.data(Qt::EditRole).toInt(), 5);
    }

    // The clear ignores 0 and -1, so rows without an operation are left alone.
    for (int nothing : {0, -1})
        frame.ClearOperationInSteps(nothing);
    EXPECT_EQ(frame.left().record(0).operation, 5);
    frame.ClearOperationInSteps(5);
    // Clearing 5 empties it in both columns and leaves the 6 on record 1.
    EXPECT_EQ((QList<int>{frame.left().record(0).operation, frame.left().record(1).operation,
                          frame.left().record(2).operation, right.record(0).operation}),
              (QList<int>{0, 6, 0, 0}));
}

// The column as an item model stays consistent through every change, with a focused and
// selected row following its record.
TEST_F(SequenceTest, TheColumnModelStaysConsistentAndTheFocusFollowsItsRow)
{
    tStaffel& column = frame.left();
    // The tester checks every change signal the column sends. The Fatal mode stops the test at the
    // first inconsistency.
    QAbstractItemModelTester tester(&column, QAbstractItemModelTester::FailureReportingMode::Fatal);
    loadLeft("1Af 2Bf 3Cf 4Df 5Ef 5Ff");
    column.focusRecord(3); // D at 4
    column.selectRecords({1, 3});

    // D moves from step 4 to step 1. The focus and selection stay on their records (3, and 1 and
    // 3) even though the display order changes.
    frame.MoveStep(column, 3, 1);
    EXPECT_EQ(shown(column), QStringLiteral("1Df 2Af 3Bf 4Cf 5Ef 5Ff"));
    EXPECT_EQ(column.focusedRecord(), 3);
    EXPECT_EQ(column.selectedRecords(), (QList<int>{3, 1})); // displayed order: D then B

    // Record 4 is E. Moving it to step 2 carries its partner F along, and the focus stays on D.
    frame.MoveStep(column, 4, 2); // the group E F
    EXPECT_EQ(shown(column), QStringLiteral("1Df 2Ef 2Ff 3Af 4Bf 5Cf"));
    EXPECT_EQ(column.focusedRecord(), 3);
    // Removing record 0 shifts every later record index down by one. The focus therefore has to be
    // checked through its bolt rather than a fixed index.
    frame.RemoveBoltSteps(boltId(u'A'), 0);
    EXPECT_EQ(shown(column), QStringLiteral("1Df 2Ef 2Ff 3Bf 4Cf"));
    EXPECT_EQ(column.record(column.focusedRecord()).bolt, boltId(u'D'));
    // After A's removal, E and F are records 3 and 4. Swapping their contents flips their order
    // within group 2.
    column.swapContents(3, 4); // E and F
    EXPECT_EQ(shown(column), QStringLiteral("1Df 2Ff 2Ef 3Bf 4Cf"));
    // A last add and a clear still have to satisfy the tester.
    frame.AddStep(boltId(u'G'), -1);
    frame.clearSequences();
    EXPECT_EQ(column.rowCount(), 0);
}

TEST_F(SequenceTest, AddAllGivesEveryBoltItsStepInBoltOrder)
{
    // A, B, C, E and F remain, and addAllClick uses them in that order.
    host.bolts.remove(boltId(u'D'));
    host.bolts.remove(boltId(u'G'));
    host.bolts.remove(boltId(u'H'));
    loadLeft("1Cf 2Ap");
    // Stage 0 gives a final row to every bolt that lacks one. C already has one, and A's
    // pre-torque row does not count. A, B, E and F become steps 3 to 6.
    frame.addAllClick(0);
    EXPECT_EQ(records(frame.left()), QStringLiteral("1Cf 2Ap 3Af 4Bf 5Ef 6Ff"));
    EXPECT_EQ(frame.height(), tTighteningFrame::heightFor(6));
    EXPECT_EQ(host.redraws, 1);
    // Stage 1 adds a check row for all five remaining bolts, as steps 7 to 11.
    frame.addAllClick(1);
    EXPECT_EQ(records(frame.left()), QStringLiteral("1Cf 2Ap 3Af 4Bf 5Ef 6Ff 7Ac 8Bc 9Cc 10Ec 11Fc"));
    // Each click redraws once, even when it adds nothing, so three clicks give three redraws.
    frame.addAllClick(3); // no such stage: nothing but the redraw
    EXPECT_EQ(frame.left().recordCount(), 11);
    EXPECT_EQ(host.redraws, 3);
}
