// The focused step row: what the editor is told, descriptions, finding a bolt's next row,
// the texts of the columns and the codes of failures; the commands' rules on a selection.
#include "SequenceFixture.h"

#include "firebird/TextCodec.h"
#include "sequence/StepCommands.h"
#include "sequence/StepDescription.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

namespace {

// text is null when the stored bytes come straight from older data and were never entered here.
// Otherwise the text is entered through the frame and stored must equal what it becomes.
struct DescriptionCase
{
    const char* name;
    QString text;          // as entered (empty: not entered)
    QByteArray stored;
    QString shown;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

// The entered text is stored as the three mark bytes followed by UTF-8. A text that itself begins
// with U+FEFF gets a second mark, so decoding takes off only one. Bytes without the mark go
// through TextCodec as they stand: UTF-8 bytes such as C3 96 then show as two characters, not as
// one.
const DescriptionCase descriptionCases[] = {
    {"entered text gets the mark", QStringLiteral("Öl prüfen"), QByteArray("\xEF\xBB\xBF\xC3\x96l pr\xC3\xBC" "fen"),
     QStringLiteral("Öl prüfen")},
    {"beyond the code page", QStringLiteral("扭矩 ✓"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("扭矩 ✓").toUtf8(),
     QStringLiteral("扭矩 ✓")},
    {"empty stays empty", QString(), QByteArray(), QString()},
    {"a text beginning with its own mark keeps it", QChar(0xFEFF) + QStringLiteral("Öl"),
     QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xC3\x96l"), QChar(0xFEFF) + QStringLiteral("Öl")},
    {"older text without the mark as it stands", QString(), QByteArray("\xD6l pr\xFC" "fen"), QStringLiteral("Öl prüfen")},
    {"older text that happens to be UTF-8", QString(), QByteArray("\xC3\x96l"), QStringLiteral("Ã\u2013l")},
};

class DescriptionTest : public SequenceTest, public ::testing::WithParamInterface<DescriptionCase> {};

} // namespace

// A null text writes the stored bytes directly. An entered text goes through the focused row only,
// which record 0 staying empty shows. Focusing record 0 and then record 1 again makes the frame
// send the description anew, so last() holds the refocus. index() takes a row position, hence
// positionOf.
TEST_P(DescriptionTest, StoredWithTheMarkShownWithout)
{
    const DescriptionCase& c = GetParam();
    loadLeft("1Af 2Bf");
    tStaffel& column = frame.left();
    if (c.text.isNull()) {
        column.setDescription(1, c.stored);
    } else {
        column.focusRecord(1);
        frame.SetFocusedDescription(c.text);
        EXPECT_EQ(column.record(1).description, c.stored);
        EXPECT_TRUE(column.record(0).description.isEmpty());
    }
    EXPECT_EQ(StepDescription::decode(c.stored, TextCodec()), c.shown);
    // what the editor's memo gets when the row takes the focus
    column.focusRecord(0);
    column.focusRecord(1);
    EXPECT_EQ(host.descriptions.last(), c.shown);
    EXPECT_EQ(column.index(column.positionOf(1), tStaffel::DescriptionColumn).data().toString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptionTest, ::testing::ValuesIn(descriptionCases),
                         [](const auto& info) { return caseName(info.param.name); });

// In the row strings, the letter after each bolt marks the stage. CommonStageTest gives p as -1, f
// as 0 and c as 1, so record 2 (3Bc) reports stage 1. Before any row has the focus, both bolt and
// stage are -1.
TEST_F(SequenceTest, TheFocusedRowTellsTheEditorItsBoltDescriptionAndStage)
{
    loadLeft("1Ap 2Af 3Bc");
    frame.left().setDescription(2, StepDescription::encode(QStringLiteral("check twice")));
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, -1);
    EXPECT_EQ(frame.FocusedBoltAndStage().stage, -1);

    frame.left().focusRecord(2);
    EXPECT_EQ(host.focusedBolts, QList<int>{boltId(u'B')});
    EXPECT_EQ(host.descriptions, QStringList{QStringLiteral("check twice")});
    EXPECT_EQ(host.actionProperties, (QList<QPair<int, int>>{{boltId(u'B'), 1}}));
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, boltId(u'B'));
    EXPECT_EQ(frame.FocusedBoltAndStage().stage, 1);

    // no row focused: no bolt, the stage stays
    frame.left().removeFocus();
    // Only the bolt is cleared, and the stage keeps its last value of 1.
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, -1);
    EXPECT_EQ(frame.FocusedBoltAndStage().stage, 1);

    // a bolt the editor keeps no record of is passed on without positioning
    frame.left().append(4, 9, 555, 0, 0, {});
    host.unlocatable.insert(555);
    frame.left().focusRecord(3);
    // The appended record is number 3. Unlike the located bolt in the test below, 555 is still
    // reported as the focused bolt.
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, 555);
}

TEST_F(SequenceTest, TheDescriptionFollowsTheFocusedRowThroughMovesAndRemovals)
{
    loadLeft("1Af 2Bf 3Cf 4Df");
    tStaffel& column = frame.left();
    column.focusRecord(2); // C
    frame.MoveStep(column, 2, 1);
    frame.SetFocusedDescription(QStringLiteral("C first"));
    // Records keep their index when moved, and only the position changes, so record(2) is still C.
    EXPECT_EQ(frame.decodeDescription(column.record(2).description), QStringLiteral("C first"));

    // a row above the focused one goes: the focus stays on C
    frame.RemoveBoltSteps(boltId(u'A'), 0);
    frame.SetFocusedDescription(QStringLiteral("still C"));
    ASSERT_EQ(column.record(column.focusedRecord()).bolt, boltId(u'C'));
    // After a removal, the focus is read back through focusedRecord() because record indices may
    // no longer be the same.
    EXPECT_EQ(frame.decodeDescription(column.record(column.focusedRecord()).description), QStringLiteral("still C"));
    // the focused row itself goes: the focus moves on and the editor hears of it
    frame.RemoveBoltSteps(boltId(u'C'), 0);
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, column.record(column.focusedRecord()).bolt);
    EXPECT_EQ(host.focusedBolts.last(), frame.FocusedBoltAndStage().bolt);
    frame.SetFocusedDescription(QStringLiteral("the new one"));
    // Only the newly focused row holds a description; the two texts given to C went with C's
    // removed row.
    for (const SequenceStep& row : column.records()) {
        const bool focused = row.bolt == frame.FocusedBoltAndStage().bolt;
        EXPECT_EQ(frame.decodeDescription(row.description), focused ? QStringLiteral("the new one") : QString());
    }
}

// The search starts after the focused row, replaces the selection with the found row and wraps at
// the end. A bolt with no rows clears the focus and returns false.
TEST_F(SequenceTest, FocusBoltStepTakesTheNextRowAndWraps)
{
    loadLeft("1Af 2Bf 3Ap 4Cf");
    tStaffel& column = frame.left();
    column.focusRecord(0);
    column.selectRecords({0, 1, 3});

    ASSERT_TRUE(frame.FocusBoltStep(boltId(u'A')));
    EXPECT_EQ(column.focusedRecord(), 2);
    EXPECT_EQ(column.selectedRecords(), QList<int>{2}); // the old selection is gone
    ASSERT_TRUE(frame.FocusBoltStep(boltId(u'A')));
    EXPECT_EQ(column.focusedRecord(), 0); // wrapped to the top
    ASSERT_TRUE(frame.FocusBoltStep(boltId(u'C')));
    EXPECT_EQ(column.focusedRecord(), 3);
    ASSERT_TRUE(frame.FocusBoltStep(boltId(u'C'))); // its only row stays focused
    EXPECT_EQ(column.focusedRecord(), 3);
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, boltId(u'C'));

    // a bolt without rows: no focus anywhere
    EXPECT_FALSE(frame.FocusBoltStep(boltId(u'H')));
    EXPECT_EQ(column.focusedRecord(), -1);
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, -1);

    // a bolt only the parallel column has: the left one loses its focus, the right one takes it
    tStaffel& right = parallel("1Df 2Af");
    column.focusRecord(1);
    ASSERT_TRUE(frame.FocusBoltStep(boltId(u'D')));
    EXPECT_EQ(column.focusedRecord(), -1);
    EXPECT_EQ(right.focusedRecord(), 0);
    EXPECT_EQ(frame.focusedSequence(), &right);
}

namespace {

struct TextCase
{
    const char* name;
    int bolt;
    int storedN;
    int operation;
    QString n;
    QString label;
    QString operationText;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Bolt A (101) has a record as number 1 "SA"; 301 is in the bolt list only (number 4);
// 302 is in neither.
const TextCase textCases[] = {
    {"a bolt with a record: its current number and name", 101, 9, 3, "1", "SA", "M8 30Nm"},
    {"no record: the stored number and the raw id", 301, 9, 0, "9", "301", ""},
    {"no record, nothing stored: empty number", 302, 0, 77, "", "302", ""},
};

class ColumnTextTest : public SequenceTest, public ::testing::WithParamInterface<TextCase> {};

} // namespace

// Bolt 301 has list number 4, yet N shows the stored 9, so numbers from the list alone are not
// shown. Operation 3 has a text, while 0 and 77 have none and show empty.
TEST_P(ColumnTextTest, TheColumnsShowTheEditorsNumbersAndNames)
{
    const TextCase& c = GetParam();
    host.listOnly.insert(301, 4);
    host.operations = {{3, QStringLiteral("M8 30Nm")}};
    frame.left().append(1, c.storedN, c.bolt, c.operation, 0, {});
    tStaffel& column = frame.left();
    EXPECT_EQ(column.index(0, tStaffel::StepColumn).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(column.index(0, tStaffel::NColumn).data().toString(), c.n);
    EXPECT_EQ(column.index(0, tStaffel::BoltColumn).data().toString(), c.label);
    EXPECT_EQ(column.index(0, tStaffel::OperationColumn).data().toString(), c.operationText);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnTextTest, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(SequenceTest, TheNumberIsLookedUpAnewOnEveryDisplay)
{
    loadLeft("1Bf");
    const QModelIndex n = frame.left().index(0, tStaffel::NColumn);
    // There is no cache: each data() call asks the host, so changing the bolt's number shows at
    // once.
    EXPECT_EQ(n.data().toInt(), 2);
    host.bolts[boltId(u'B')].number = 5; // the bolts were reordered in the editor
    EXPECT_EQ(n.data().toInt(), 5);
}

namespace {

struct FailureCase
{
    const char* name;
    SequenceHostDouble::Fail fail;
    // Each failing host answer maps to the code emitted with displayFailed.
    int column;   // asked for its text; -1: the row takes the focus
    int code;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase failureCases[] = {
    {"Task seq text", SequenceHostDouble::Fail::Name, tStaffel::BoltColumn, 2},
    {"Operation text", SequenceHostDouble::Fail::OperationText, tStaffel::OperationColumn, 3},
    {"N text", SequenceHostDouble::Fail::Number, tStaffel::NColumn, 4},
    {"focus change", SequenceHostDouble::Fail::Focus, -1, 6},
};

class FailureTest : public SequenceTest, public ::testing::WithParamInterface<FailureCase> {};

} // namespace

TEST_P(FailureTest, AFailingAnswerIsReportedWithItsCode)
{
    const FailureCase& c = GetParam();
    loadLeft("1Af 2Bf");
    QSignalSpy failed(&frame, &tTighteningFrame::displayFailed);
    host.fail = c.fail;
    if (c.column >= 0) {
        // A failed lookup leaves the cell an invalid QVariant and emits exactly one signal.
        // first().first() is the first argument of the first emission.
        EXPECT_FALSE(frame.left().index(1, c.column).data().isValid());
    } else {
        frame.left().focusRecord(1);
        // The frame records the bolt before asking the editor, so B is still the focused bolt
        // after the failure.
        EXPECT_EQ(frame.FocusedBoltAndStage().bolt, boltId(u'B')); // set before the editor failed
    }
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().first().toInt(), c.code);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureTest, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(SequenceTest, ABoltThatCannotBeLocatedIsReportedAndNotFocused)
{
    loadLeft("1Af 2Bf");
    frame.left().focusRecord(0);
    host.unlocatable.insert(boltId(u'B'));
    QSignalSpy failed(&frame, &tTighteningFrame::displayFailed);
    frame.left().focusRecord(1);
    ASSERT_EQ(failed.count(), 1);
    // An unlocatable bolt that has a record gives code 8. The bolt is cleared, the host is never
    // told of B, and the frame keeps record 0.
    EXPECT_EQ(failed.first().first().toInt(), 8);
    EXPECT_EQ(frame.FocusedBoltAndStage().bolt, -1);
    EXPECT_EQ(host.focusedBolts, QList<int>{boltId(u'A')});
    EXPECT_EQ(frame.focusedRecord(), 0); // the last row that was focused without fault
}

namespace {

struct StageCase
{
    const char* name;
    const char* rows;
    int focused;
    QList<int> selected;
    // The expected stage -2 stands for "nothing focused" and for a mixed selection alike.
    int stage;
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

const StageCase stageCases[] = {
    {"nothing focused", "1Af 2Bp", -1, {}, -2},
    {"one final row", "1Af 2Bp", 0, {0}, 0},
    {"pre-torque rows", "1Ap 2Bp 3Af", 1, {0, 1}, -1},
    {"a mixed selection", "1Ap 2Af 3Bf", 1, {0, 1, 2}, -2},
    {"the focused row alone counts when nothing is selected", "1Ac 2Af", 0, {}, 1},
};

class CommonStageTest : public SequenceTest, public ::testing::WithParamInterface<StageCase> {};

} // namespace

TEST_P(CommonStageTest, TheStageSharedByFocusAndSelection)
{
    const StageCase& c = GetParam();
    loadLeft(c.rows);
    tStaffel& column = frame.left();
    // NoUpdate sets the current row without selecting it, so focus and selection are set
    // independently. An empty selection lets the focused row alone decide the stage.
    if (c.focused >= 0)
        column.selectionModel()->setCurrentIndex(column.index(column.positionOf(c.focused), 0),
                                                 QItemSelectionModel::NoUpdate);
    column.selectRecords(c.selected);
    EXPECT_EQ(StepCommands::commonStage(column), c.stage);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommonStageTest, ::testing::ValuesIn(stageCases),
                         [](const auto& info) { return caseName(info.param.name); });

// A pre-torque row that stored data put into a group leaves its group for its new place.
TEST_F(SequenceTest, AGroupedPreTorqueRowLeavesItsGroup)
{
    // Two rows with step 1 form a group.
    loadLeft("1Ap 1Bp 2Af 3Bf 4Cf");
    tStaffel& column = frame.left();
    column.focusRecord(4);
    column.selectRecords({4}); // C at 4
    // addStage with -1 inserts a pre-torque row before the selected final row and renumbers the
    // steps after it.
    StepCommands::addStage(column, -1);
    EXPECT_EQ(shown(column), QStringLiteral("1Ap 1Bp 2Af 3Bf 4Cp 5Cf"));
    // Record 3 is still B's final row, so its pre-torque row leaves the step-1 group with A and
    // moves to just before it.
    column.selectRecords({3}); // B final at 3
    StepCommands::addStage(column, -1);
    EXPECT_EQ(shown(column), QStringLiteral("1Ap 2Af 3Bp 4Bf 5Cp 6Cf"));
    // Each addStage asks for one redraw.
    EXPECT_EQ(host.redraws, 2);
}
