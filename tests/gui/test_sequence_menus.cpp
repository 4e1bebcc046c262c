// The sequence frame's menus under the mouse: which items a row or a selection offers,
// "add operation", "add pre-torque", "add check torque", "delete", and the frame menu with
// the parallel sequence.
#include "SequenceFrameFixture.h"

#include "sequence/ui/TighteningFramePanel.h"

namespace {

// One right-click case: the rows, the rows clicked beforehand, the row right-clicked, the
// check-torque option, and the menu and items expected.
struct OfferCase
{
    const char* name;
    const char* rows;
    std::initializer_list<int> selected; // clicked before the right button (first plain, then Ctrl)
    int rightOn;
    bool checkTorqueOption;
    const char* menu;
    QStringList items;
};

void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

// Final rows offer both torque items, the check-torque item only while its option is on. A pre- or
// check-torque row, or a selection that contains one, offers delete instead of the torque items.
const OfferCase offerCases[] = {
    {"a final row offers both torques", "1Af 2Bf", {}, 0, true, "rowMenu",
     {"addOperation", "addPreTorque", "addCheckTorque"}},
    {"check torque only with its option", "1Af 2Bf", {}, 1, false, "rowMenu", {"addOperation", "addPreTorque"}},
    {"a pre-torque row offers delete", "1Ap 2Af", {}, 0, true, "rowMenu", {"addOperation", "deleteSteps"}},
    {"a check-torque row offers delete", "1Af 2Ac", {}, 1, true, "rowMenu", {"addOperation", "deleteSteps"}},
    {"two final rows", "1Af 2Bf 3Cf", {0, 2}, 2, true, "selectionMenu",
     {"addOperation", "addPreTorque", "addCheckTorque"}},
    {"a mixed selection offers delete only", "1Ap 2Af 3Bf", {0, 1}, 1, true, "selectionMenu",
     {"addOperation", "deleteSteps"}},
};

class RowMenuOfferTest : public SequenceFrameTest, public ::testing::WithParamInterface<OfferCase> {};

} // namespace

TEST_P(RowMenuOfferTest, TheMenuOffersWhatTheStageAllows)
{
    const OfferCase& c = GetParam();
    settings.NACHANZUG = c.checkTorqueOption;
    start(c.rows);
    selectRows(c.selected);
    QMenu* menu = rightClick(c.rightOn);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QString::fromLatin1(c.menu));
    EXPECT_EQ(visibleItems(menu), c.items);
    // While the menu is open, the form records the left sequence as the one its commands act on;
    // after a finished command the stage-command test expects it reset.
    EXPECT_EQ(form->commandSequence(), &left());
}

INSTANTIATE_TEST_SUITE_P(Cases, RowMenuOfferTest, ::testing::ValuesIn(offerCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(SequenceFrameTest, NoMenuOutsideTheRows)
{
    start("1Af");
    // The taller frame leaves empty grid below the single row. A right press there opens no popup,
    // and the release is still sent to end the press.
    form->SetFrameHeight(200);
    QTest::mousePress(viewport(), Qt::RightButton, {}, gridToViewport(QPoint(100, 150)));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, gridToViewport(QPoint(100, 150)));
}

TEST_F(SequenceFrameTest, AddOperationOffersTheEditorsNamesAndSetsTheRows)
{
    host.operations = {{3, QStringLiteral("M8 30Nm")}, {5, QStringLiteral("R&D check")}, {7, QStringLiteral("M6")}};
    start("1Af 2Bf 3Cf");
    QMenu* operations = openOperations(rightClick(1));
    QStringList offered;
    // Items carry the raw operation name as data, in the host's order, so 'R&D check' keeps its
    // ampersand there.
    for (const QAction* item : operations->actions())
        offered.append(item->data().toString());
    EXPECT_EQ(offered, (QStringList{"M8 30Nm", "R&D check", "M6"}));
    choose(operations, operations->actions().at(1));
    // Choosing the second item gives row 1 operation 5 and its name in the operation column, with
    // one redraw.
    EXPECT_EQ(left().record(1).operation, 5);
    EXPECT_EQ(left().index(1, tStaffel::OperationColumn).data().toString(), QStringLiteral("R&D check"));
    EXPECT_EQ(host.redraws, 1);

    // a selection: every selected row; the menu is filled anew on opening
    host.operations.append({9, QStringLiteral("M10")});
    selectRows({0, 2});
    operations = openOperations(rightClick(2));
    // The fourth item, M10, is present only because the menu is filled anew when it opens.
    ASSERT_EQ(operations->actions().size(), 4);
    choose(operations, operations->actions().at(3));
    // Rows 0 and 2 were selected and take 9; row 1 keeps the 5 set before.
    EXPECT_EQ((QList<int>{left().record(0).operation, left().record(1).operation, left().record(2).operation}),
              (QList<int>{9, 5, 9}));

    // a number the 16-bit model cannot hold is refused with a message
    host.operations.append({40000, QStringLiteral("too far")});
    click(1);
    operations = openOperations(rightClick(1));
    choose(operations, operations->actions().at(4));
    // Operation 40000 is refused: row 1 keeps 5, and one message names the number.
    EXPECT_EQ(left().record(1).operation, 5);
    ASSERT_EQ(prompt.texts().size(), 1);
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("40000"))) << prompt.lastText().toStdString();
}

namespace {

struct StageCommandCase
{
    const char* name;
    const char* rows;
    std::initializer_list<int> selected;
    const char* item;
    const char* shownAfter;
};

void PrintTo(const StageCommandCase& c, std::ostream* os) { *os << c.name; }

// Worked example of pre-torque placement: in 1Af 2Cf 3Bf 4Ef 5Df, rows 2 (B) and 4 (D) are
// selected. Bp and Dp go in as a block right before B's final step, the first one selected, and
// every later step is renumbered, for 7 rows in all. Check-torque steps go after the last selected
// row in displayed order, so {1, 0} still gives Ac before Bc. An existing pre-torque step of the
// bolt moves to just before its final step, whether that is upward or downward.
const StageCommandCase stageCommandCases[] = {
    {"pre-torque on steps 3 and 5 of 5", "1Af 2Cf 3Bf 4Ef 5Df", {2, 4}, "addPreTorque", "1Af 2Cf 3Bp 4Dp 5Bf 6Ef 7Df"},
    {"check torque after step 2", "1Af 2Bf 3Cf", {1}, "addCheckTorque", "1Af 2Bf 3Bc 4Cf"},
    {"check torque for two rows in displayed order", "1Af 2Bf 3Cf", {1, 0}, "addCheckTorque", "1Af 2Bf 3Ac 4Bc 5Cf"},
    {"an existing pre-torque step moves instead", "1Af 2Bf 3Ap 4Cf", {0}, "addPreTorque", "1Ap 2Af 3Bf 4Cf"},
    {"an existing one above the target", "1Ap 2Bf 3Cf 4Af", {3}, "addPreTorque", "1Bf 2Cf 3Ap 4Af"},
    {"delete takes pre-torque, never final rows", "1Ap 2Af 3Bf", {0, 1}, "deleteSteps", "1Af 2Bf"},
    {"two check-torque rows at 4 and 6 of 6", "1Af 2Bf 3Cf 4Ac 5Df 6Bc", {3, 5}, "deleteSteps", "1Af 2Bf 3Cf 4Df"},
};

class StageCommandTest : public SequenceFrameTest, public ::testing::WithParamInterface<StageCommandCase> {};

} // namespace

TEST_P(StageCommandTest, TheCommandPlacesOrRemovesTheSteps)
{
    const StageCommandCase& c = GetParam();
    start(c.rows);
    selectRows(c.selected);
    // The right-click is on the first row in the list as written, which is row 1 for {1, 0}.
    QMenu* menu = rightClick(*c.selected.begin());
    ASSERT_NE(menu, nullptr);
    choose(menu, c.item);
    EXPECT_EQ(shown(left()), QString::fromLatin1(c.shownAfter));
    // The frame and panel heights follow the new row count.
    EXPECT_EQ(frame().height(), tTighteningFrame::heightFor(left().recordCount()));
    EXPECT_EQ(form->panel()->height(), frame().height());
    // After the command, the form no longer holds a sequence for commands, exactly one redraw has
    // happened, and no message was shown.
    EXPECT_EQ(form->commandSequence(), nullptr);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, StageCommandTest, ::testing::ValuesIn(stageCommandCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(SequenceFrameTest, TheFrameMenuCreatesAndDeletesTheParallelSequence)
{
    start("1Af 2Bf 3Cf");
    auto headerMenu = [this] {
        // The popup is read while the button is still down, before the release; (40, 7) lies
        // inside the header strip.
        QTest::mousePress(form->header(), Qt::RightButton, {}, QPoint(40, 7));
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::mouseRelease(form->header(), Qt::RightButton, {}, QPoint(40, 7));
        return menu;
    };
    QMenu* menu = headerMenu();
    ASSERT_EQ(menu, form->frameMenu());
    QStringList captions;
    for (const QAction* item : menu->actions())
        captions.append(item->text());
    EXPECT_EQ(captions, (QStringList{"create a parallel sequence", "delete right sequence"}));

    // Creating copies the left sequence into a second view placed one column spacing to the right;
    // a second create keeps two sequences.
    choose(menu, "createalternativeTool1");
    ASSERT_NE(form->view(1), nullptr);
    EXPECT_TRUE(form->view(1)->isVisible());
    EXPECT_EQ(form->view(1)->geometry(), view(0).geometry().translated(TighteningFramePanel::columnSpacing, 0));
    EXPECT_EQ(shown(*frame().sequence(1)), QStringLiteral("1Af 2Bf 3Cf"));
    choose(headerMenu(), "createalternativeTool1");
    EXPECT_EQ(frame().sequenceCount(), 2);

    // the right column is worked on by itself; what is added reaches both
    drag(2, 0, 1);
    EXPECT_EQ(shown(*frame().sequence(1)), QStringLiteral("1Cf 2Af 3Bf"));
    EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Bf 3Cf"));
    selectRows({2}, 1); // B in the right column
    // Adding a pre-torque to B in the right column puts 3Bp before B's final step there, and
    // appends Bp as step 4 to the left column.
    choose(rightClick(2, 1), "addPreTorque");
    EXPECT_EQ(shown(*frame().sequence(1)), QStringLiteral("1Cf 2Af 3Bp 4Bf"));
    EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Bf 3Cf 4Bp"));
    EXPECT_EQ(frame().height(), tTighteningFrame::heightFor(4));
    // Deleting in the right column removes only its own Bp; the left column keeps four rows, so
    // the height stays at four rows.
    choose(rightClick(2, 1), "deleteSteps");
    EXPECT_EQ(shown(*frame().sequence(1)), QStringLiteral("1Cf 2Af 3Bf"));
    EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Bf 3Cf 4Bp"));
    EXPECT_EQ(frame().height(), tTighteningFrame::heightFor(4)); // the left column decides

    choose(headerMenu(), "deletealternativeAblauf");
    EXPECT_EQ(form->view(1), nullptr);
    EXPECT_EQ(frame().sequenceCount(), 1);
    // Deleting again with only one sequence left changes nothing.
    choose(headerMenu(), "deletealternativeAblauf");
    EXPECT_EQ(frame().sequenceCount(), 1);
    EXPECT_EQ(shown(left()), QStringLiteral("1Af 2Bf 3Cf 4Bp"));
}

// A planner's afternoon: commands one after the other, each acting on what the one before left.
TEST_F(SequenceFrameTest, CommandsInARowWorkOnWhatTheOneBeforeLeft)
{
    host.operations = {{4, QStringLiteral("pre 5Nm")}};
    start("1Af 2Bf 3Cf");
    selectRows({0, 1});
    // Rows 0 and 1 (A and B) get pre-torque steps together at the front.
    choose(rightClick(1), "addPreTorque");
    EXPECT_EQ(shown(left()), QStringLiteral("1Ap 2Bp 3Af 4Bf 5Cf"));

    // the new pre-torque rows get an operation together
    selectRows({0, 1});
    QMenu* operations = openOperations(rightClick(0));
    // The first item, operation 4, goes to both selected pre-torque rows and is read back through
    // B's pre-operation.
    choose(operations, operations->actions().at(0));
    EXPECT_EQ(frame().BoltStepNumbers(boltId(u'B')).preOperation, 4);

    // C's final step goes first; the focused row keeps its description through it
    drag(4, 0);
    EXPECT_EQ(shown(left()), QStringLiteral("1Cf 2Ap 3Bp 4Af 5Bf"));
    // The description written through the focused row is read back, decoded, from record 2.
    frame().SetFocusedDescription(QStringLiteral("first of all"));
    EXPECT_EQ(frame().decodeDescription(left().record(2).description), QStringLiteral("first of all"));

    // the bolt A goes away with its steps; B's pre-torque is deleted from the menu
    frame().RemoveBoltSteps(boltId(u'A'), -2);
    EXPECT_EQ(shown(left()), QStringLiteral("1Cf 2Bp 3Bf"));
    click(1);
    choose(rightClick(1), "deleteSteps");
    EXPECT_EQ(shown(left()), QStringLiteral("1Cf 2Bf"));
    // Two rows give a panel of 74 pixels, 18 more than the 56 of one row.
    EXPECT_EQ(form->panel()->height(), 74);
    const BoltSteps b = frame().BoltStepNumbers(boltId(u'B'));
    // B has no pre-torque step left, shown as 0, and its final step is number 2.
    EXPECT_EQ(b.preStepNo, 0);
    EXPECT_EQ(b.finalStepNo, 2);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(u'\n').toStdString();
}
