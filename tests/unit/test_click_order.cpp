// Renumbering a sequence by clicking its bolts in tightening order: the final-torque steps
// take the click order, pre-torque and check-torque steps move with their bolts; taking
// clicks back and cancelling restore the numbers.
#include "SequenceFixture.h"

#include "sequence/ClickOrder.h"
#include "sequence/ClickRenumbering.h"

namespace {

struct ClickCase
{
    const char* name;
    const char* rows;   // the left column as loaded (record order)
    const char* clicks; // bolt letters in click order
    const char* shown;  // the column afterwards, as displayed
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

const ClickCase clickCases[] = {
    {"final steps take the click order", "1Af 2Bf 3Cf", "CAB", "1Cf 2Af 3Bf"},
    {"steps not clicked follow in their old order", "1Af 2Bf 3Cf 4Df", "C", "1Cf 2Af 3Bf 4Df"},
    {"no click changes nothing", "1Af 2Bf 3Cf", "", "1Af 2Bf 3Cf"},
    {"a second click on a bolt is ignored", "1Af 2Bf 3Cf", "BBA", "1Bf 2Af 3Cf"},
    {"a bolt without a final step is ignored", "1Ap 2Bf 3Cf", "ACB", "1Ap 2Cf 3Bf"},
    {"gaps of a loaded sequence close", "2Af 5Bf 9Cf", "BAC", "1Bf 2Af 3Cf"},
    {"record order does not count, the shown order does", "3Af 1Bf 2Cf", "AB", "1Af 2Bf 3Cf"},
    {"a pre step directly before its final step moves with it", "1Af 2Cf 3Bp 4Bf 5Dp 6Df 7Ef", "DABCE",
     "1Dp 2Df 3Af 4Bp 5Bf 6Cf 7Ef"},
    {"a check step directly after its final step moves with it", "1Af 2Ac 3Bf 4Bc 5Cf", "CBA", "1Cf 2Bf 3Bc 4Af 5Ac"},
    {"a block of pre steps takes the new order in its place", "1Ap 2Bp 3Cp 4Af 5Bf 6Cf", "CAB",
     "1Cp 2Ap 3Bp 4Cf 5Af 6Bf"},
    {"a block of check steps takes the new order in its place", "1Af 2Bf 3Cf 4Ac 5Bc 6Cc", "BCA",
     "1Bf 2Cf 3Af 4Bc 5Cc 6Ac"},
    {"pre and check around one final step stay with it", "1Ap 2Af 3Ac 4Bp 5Bf 6Bc", "BA",
     "1Bp 2Bf 3Bc 4Ap 5Af 6Ac"},
    {"a pre step of a bolt without final step stays in its block", "1Ep 2Bp 3Ap 4Af 5Bf", "AB",
     "1Ep 2Ap 3Bp 4Af 5Bf"},
    {"a group of final steps moves as a whole", "1Af 1Bf 2Cf", "CB", "1Cf 2Af 2Bf"},
    {"a click on a group partner places the group once", "1Af 1Bf 2Cf", "ABC", "1Af 1Bf 2Cf"},
    {"a group of pre steps before its final group moves with it", "1Cf 2Ap 2Bp 3Af 3Bf", "BC",
     "1Ap 1Bp 2Af 2Bf 3Cf"},
};

class ClickOrderTest : public SequenceTest, public ::testing::WithParamInterface<ClickCase> {};

QList<int> clicked(const char* letters)
{
    QList<int> bolts;
    for (const char* c = letters; *c; ++c)
        bolts.append(SequenceRows::boltId(QChar(*c)));
    return bolts;
}

} // namespace

// The rule, and the same through a renumbering that clicks one bolt after another: the
// column shows the order after every click, and the number of placed steps follows.
TEST_P(ClickOrderTest, TheFinalStepsTakeTheClickOrder)
{
    const ClickCase& c = GetParam();
    loadLeft(c.rows);
    const QVector<SequenceStep> before = frame.left().records();
    const QVector<int> steps = ClickOrder::renumbered(before, clicked(c.clicks));

    ClickRenumbering renumbering(frame.left());
    for (int bolt : clicked(c.clicks))
        renumbering.click(bolt);
    EXPECT_EQ(shown(frame.left()), QString::fromLatin1(c.shown));
    for (int record = 0; record < before.size(); ++record)
        EXPECT_EQ(frame.left().record(record).step, steps.at(record)) << "record " << record;
    EXPECT_EQ(renumbering.placed(), ClickOrder::placedSteps(before, clicked(c.clicks)));
    // Only the step numbers changed: every row keeps its bolt, stage and place in the records.
    for (int record = 0; record < before.size(); ++record) {
        EXPECT_EQ(frame.left().record(record).bolt, before.at(record).bolt);
        EXPECT_EQ(frame.left().record(record).stage, before.at(record).stage);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickOrderTest, ::testing::ValuesIn(clickCases),
                         [](const auto& info) { return caseName(info.param.name); });

class ClickRenumberingTest : public SequenceTest {};

// Back takes the last click back (the column shows the order of the clicks before it);
// cancel gives every row its old number, also after clicks and backs.
TEST_F(ClickRenumberingTest, BackAndCancelRestoreTheNumbers)
{
    loadLeft("1Ap 2Af 3Bf 4Cf 5Cc");
    ClickRenumbering renumbering(frame.left());
    EXPECT_EQ(renumbering.total(), 3);
    EXPECT_FALSE(renumbering.back());
    EXPECT_TRUE(renumbering.click(boltId('C')));
    EXPECT_EQ(shown(frame.left()), QStringLiteral("1Cf 2Cc 3Ap 4Af 5Bf"));
    EXPECT_TRUE(renumbering.isPlaced(boltId('C')));
    EXPECT_FALSE(renumbering.isPlaced(boltId('A')));
    EXPECT_TRUE(renumbering.click(boltId('B')));
    EXPECT_FALSE(renumbering.click(boltId('B')));
    EXPECT_EQ(shown(frame.left()), QStringLiteral("1Cf 2Cc 3Bf 4Ap 5Af"));
    EXPECT_TRUE(renumbering.back());
    EXPECT_EQ(shown(frame.left()), QStringLiteral("1Cf 2Cc 3Ap 4Af 5Bf"));
    EXPECT_TRUE(renumbering.back());
    EXPECT_EQ(records(frame.left()), QStringLiteral("1Ap 2Af 3Bf 4Cf 5Cc"));
    EXPECT_TRUE(renumbering.click(boltId('B')));
    EXPECT_TRUE(renumbering.click(boltId('A')));
    EXPECT_FALSE(renumbering.complete());
    EXPECT_TRUE(renumbering.click(boltId('C')));
    EXPECT_TRUE(renumbering.complete());
    EXPECT_EQ(shown(frame.left()), QStringLiteral("1Bf 2Ap 3Af 4Cf 5Cc"));
    renumbering.cancel();
    EXPECT_EQ(records(frame.left()), QStringLiteral("1Ap 2Af 3Bf 4Cf 5Cc"));
    EXPECT_EQ(renumbering.placed(), 0);
}

// The renumbering works on the left column; the parallel column, a working copy that is not
// saved, keeps its order.
TEST_F(ClickRenumberingTest, TheParallelColumnKeepsItsOrder)
{
    loadLeft("1Af 2Bf 3Cf");
    tStaffel& right = parallel("1Bf 2Af 3Cf");
    ClickRenumbering renumbering(frame.left());
    for (char bolt : {'C', 'B', 'A'})
        renumbering.click(boltId(bolt));
    EXPECT_EQ(shown(frame.left()), QStringLiteral("1Cf 2Bf 3Af"));
    EXPECT_EQ(shown(right), QStringLiteral("1Bf 2Af 3Cf"));
}
