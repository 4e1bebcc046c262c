// Renumbering by clicks in the job editor, driven as the planner drives it: the button, a
// click on each marker in tightening order, Backspace for one step back, Esc to leave
// without change; the order the frame shows is the order saved.
#include "JobEditorFixture.h"

#include "../support/MarkerPixels.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/JobRenumbering.h"
#include "sequence/ClickRenumbering.h"

#include <QLabel>
#include <QPushButton>

namespace {

// A step row as the frame shows it: bolt and stage.
using ShownRow = std::pair<int, int>;

} // namespace

class EditorRenumber : public JobEditorTest
{
public:
    QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }

    void openActive(int part)
    {
        openJob(part);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    void clickMarker(int bolt)
    {
        MarkerControl& m = marker(*model().record(bolt));
        QTest::mouseClick(&m, Qt::LeftButton, {}, m.rect().center());
    }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : editor.get(), key); }

    // The left column top to bottom.
    QList<ShownRow> shownRows()
    {
        QList<ShownRow> rows;
        for (int p = 0; p < left().rowCount(); ++p) {
            const SequenceStep& row = left().record(left().recordAt(p));
            rows.append({row.bolt, row.stage});
        }
        return rows;
    }
    QList<int> stepNumbers()
    {
        QList<int> steps;
        for (const SequenceStep& row : left().records())
            steps.append(row.step);
        return steps;
    }
    // The bolts of the final-torque rows, top to bottom.
    QList<int> finalOrder()
    {
        QList<int> bolts;
        for (const auto& [bolt, stage] : shownRows()) {
            if (stage == Stage::FinalTorque)
                bolts.append(bolt);
        }
        return bolts;
    }
    MarkerPixels::Spot spotOf(int bolt) { return MarkerPixels::spotOf(marker(*model().record(bolt)).picture()); }
};

// The bolts clicked last to first, one click taken back and given again: the final-torque
// steps stand in the click order, each bolt's pre-torque step before and its check-torque
// step after its final one; saved, the job read again from the database shows that order.
TEST_F(EditorRenumber, ClickedOrderIsTheOrderSavedAndReadBack)
{
    const int part = jobByPicture("lagerbock"); // pre-torque, final torque, check torque
    openActive(part);
    QList<int> order = finalOrder();
    ASSERT_GE(order.size(), 3);
    std::reverse(order.begin(), order.end());
    const QList<ShownRow> before = shownRows();

    QTest::mouseClick(button("btnRenumber"), Qt::LeftButton);
    ASSERT_TRUE(editor->renumbering().active());
    EXPECT_TRUE(button("btnRenumber")->isChecked());
    EXPECT_TRUE(editor->renumberHint()->isVisible());
    EXPECT_EQ(model().stageView(), Stage::FinalTorque);
    // Nothing clicked yet: every marker waits on the grey spot.
    for (int bolt : order) {
        const bool selected = bolt == model().selectedBolt();
        EXPECT_EQ(spotOf(bolt), selected ? MarkerPixels::Spot::PaleGrey : MarkerPixels::Spot::Grey) << bolt;
    }

    clickMarker(order.at(0));
    clickMarker(order.at(2)); // a slip: taken back with Backspace
    EXPECT_EQ(finalOrder().mid(0, 2), (QList<int>{order.at(0), order.at(2)}));
    press(Qt::Key_Backspace);
    EXPECT_EQ(finalOrder().at(0), order.at(0));
    EXPECT_EQ(editor->renumbering().state()->placed(), 1);
    const auto expectSpot = [this](int bolt, bool placed) {
        const bool selected = bolt == model().selectedBolt();
        const MarkerPixels::Spot spot = placed ? (selected ? MarkerPixels::Spot::DarkGreen : MarkerPixels::Spot::Green)
                                               : (selected ? MarkerPixels::Spot::PaleGrey : MarkerPixels::Spot::Grey);
        EXPECT_STREQ(MarkerPixels::name(spotOf(bolt)), MarkerPixels::name(spot)) << "bolt " << bolt;
    };
    expectSpot(order.at(0), true);
    expectSpot(order.at(2), false);
    EXPECT_TRUE(editor->renumberHint()->text().contains(QStringLiteral("1")));

    for (int i = 1; i < order.size(); ++i)
        clickMarker(order.at(i));
    // The last bolt ends the mode, applied.
    EXPECT_FALSE(editor->renumbering().active());
    EXPECT_FALSE(button("btnRenumber")->isChecked());
    EXPECT_FALSE(editor->renumberHint()->isVisible());
    EXPECT_EQ(finalOrder(), order);
    const QList<ShownRow> after = shownRows();
    EXPECT_EQ(after.size(), before.size());
    for (int bolt : order) {
        const int pre = int(after.indexOf(ShownRow{bolt, Stage::PreTorque}));
        const int fin = int(after.indexOf(ShownRow{bolt, Stage::FinalTorque}));
        const int check = int(after.indexOf(ShownRow{bolt, Stage::CheckTorque}));
        if (pre >= 0) {
            EXPECT_LT(pre, fin) << "bolt " << bolt;
        }
        if (check >= 0) {
            EXPECT_GT(check, fin) << "bolt " << bolt;
        }
    }
    // The step numbers run from 1 in the shown order.
    for (int p = 0; p < left().rowCount(); ++p)
        EXPECT_EQ(left().record(left().recordAt(p)).step, p + 1);

    QTest::mouseClick(button("btnSave"), Qt::LeftButton);
    ASSERT_FALSE(editor->isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(editor->result(), 1);
    ASSERT_TRUE(editor->PrepareJob(part, QStringLiteral("again")));
    EXPECT_EQ(shownRows(), after);
    editor->done(2);
}

// Esc leaves the mode without change: the old numbers, the old stage view, the editor open;
// the finish button applies what has been clicked, the rest following in its old order.
TEST_F(EditorRenumber, EscLeavesWithoutChangeAndTheButtonApplies)
{
    openActive(jobByPicture("lagerbock"));
    const QList<int> steps = stepNumbers();
    const QList<int> order = finalOrder();
    const int view = model().stageView();

    QTest::mouseClick(button("btnRenumber"), Qt::LeftButton);
    clickMarker(order.last());
    EXPECT_NE(stepNumbers(), steps);
    press(Qt::Key_Escape);
    EXPECT_FALSE(editor->renumbering().active());
    EXPECT_TRUE(editor->isVisible()) << "Esc closed the editor";
    EXPECT_EQ(stepNumbers(), steps);
    EXPECT_EQ(model().stageView(), view);
    EXPECT_TRUE(prompt.texts().isEmpty());

    QTest::mouseClick(button("btnRenumber"), Qt::LeftButton);
    clickMarker(order.last());
    QTest::mouseClick(button("btnRenumber"), Qt::LeftButton);
    EXPECT_FALSE(editor->renumbering().active());
    QList<int> expected = order;
    expected.move(expected.size() - 1, 0);
    EXPECT_EQ(finalOrder(), expected);
    // Back in the editor: Esc is "cancel" again, which asks about the changed job.
    prompt.answerNo();
    press(Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo).size(), 1);
}
