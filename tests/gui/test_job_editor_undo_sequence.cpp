// Undo and redo of the sequence frame's grouped steps and of its parallel (right) column,
// driven through the frame's rows, its header menu and Ctrl+Z / Ctrl+Y, as every other kind
// of change of the job editor.
#include "JobEditorUndoFixture.h"

#include "sequence/ui/TAblaufForm.h"

namespace {

// The job as stored gets a group: its second final-torque step takes the number of the
// first one (the steps after it close up), as a job written by an older editor has it.
void groupTheFirstTwoFinalSteps(JobEditorUndo& t)
{
    const int part = t.jobByPicture("getriebegehaeuse");
    const QString finals = QStringLiteral("select %1 from ABLAUF Q join AKTION A on A.AKTION = Q.AKTION "
                                          "join BOLT B on B.BOLT = A.BOLT where B.PART = ? and A.STEP = 0 "
                                          "order by Q.ABLAUF");
    const QVariantList actions = t.column(finals.arg(QStringLiteral("Q.AKTION")), {part});
    const QVariantList numbers = t.column(finals.arg(QStringLiteral("Q.ABLAUF")), {part});
    ASSERT_GE(actions.size(), 3);
    const int first = numbers.at(0).toInt();
    const int second = numbers.at(1).toInt();
    t.exec(QStringLiteral("update ABLAUF set ABLAUF = ? where AKTION = ?"), {first, actions.at(1)});
    t.exec(QStringLiteral("update ABLAUF set ABLAUF = ABLAUF - 1 where ABLAUF > ? and AKTION in "
                          "(select A.AKTION from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?)"),
           {second, part});
}

// The displayed rows of the left column that share their step number with another row.
QList<int> groupedRows(JobEditorUndo& t)
{
    QList<int> rows;
    tStaffel& column = t.left();
    for (int p = 0; p < column.rowCount(); ++p)
        for (int q = 0; q < column.rowCount(); ++q)
            if (p != q && column.record(column.recordAt(p)).step == column.record(column.recordAt(q)).step) {
                rows << p;
                break;
            }
    return rows;
}

// The right button on the frame's header, then the item of the frame menu.
void chooseInFrameMenu(JobEditorUndo& t, const char* item)
{
    QFrame* header = t.editor->sequenceForm()->header();
    QTest::mousePress(header, Qt::RightButton, {}, QPoint(40, 7));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QTest::mouseRelease(header, Qt::RightButton, {}, QPoint(40, 7));
    ASSERT_NE(menu, nullptr) << "no frame menu";
    QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_TRUE(action && action->isEnabled()) << item;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QApplication::processEvents();
}

const ChangeCase sequenceCases[] = {
    {"SwapGroupPartners", nullptr,
     [](JobEditorUndo& t) {
         const QList<int> grouped = groupedRows(t);
         ASSERT_EQ(grouped.size(), 2) << "the job has no group";
         t.dragStep(grouped.at(0), grouped.at(1));
     },
     QStringLiteral("change of the sequence"), groupTheFirstTwoFinalSteps},
    {"GroupedStepLeavesItsGroup", nullptr,
     [](JobEditorUndo& t) {
         const QList<int> grouped = groupedRows(t);
         ASSERT_EQ(grouped.size(), 2) << "the job has no group";
         // Two rows below the group: the row leaves its group for a step of its own.
         ASSERT_LT(grouped.at(1) + 2, t.left().rowCount());
         t.dragStep(grouped.at(1), grouped.at(1) + 2);
     },
     QStringLiteral("change of the sequence"), groupTheFirstTwoFinalSteps},
    {"StepDroppedOnAGroup", nullptr,
     [](JobEditorUndo& t) {
         const QList<int> grouped = groupedRows(t);
         ASSERT_EQ(grouped.size(), 2) << "the job has no group";
         // The row just below the group.
         const int from = grouped.at(1) + 1;
         ASSERT_LT(from, t.left().rowCount());
         ASSERT_FALSE(grouped.contains(from));
         t.dragStep(from, grouped.at(0));
     },
     QStringLiteral("change of the sequence"), groupTheFirstTwoFinalSteps},
    {"GroupedPreTorqueStepDeleted", nullptr,
     [](JobEditorUndo& t) {
         // A pre-torque step of a bolt outside the group goes: the group keeps its number.
         const int row = t.rowOfStage(Stage::PreTorque);
         ASSERT_GE(row, 0) << "the job has no pre-torque step";
         t.chooseInRowMenu(row, "deleteSteps");
         EXPECT_EQ(groupedRows(t).size(), 2);
     },
     QStringLiteral("change of the sequence"), groupTheFirstTwoFinalSteps},
    {"CreateParallelSequence", nullptr, [](JobEditorUndo& t) { chooseInFrameMenu(t, "createalternativeTool1"); },
     QStringLiteral("change of the sequence")},
    {"StepMovedInTheParallelSequence", [](JobEditorUndo& t) { chooseInFrameMenu(t, "createalternativeTool1"); },
     [](JobEditorUndo& t) {
         ASSERT_NE(t.editor->sequenceForm()->view(1), nullptr);
         t.dragStep(0, 2, 1);
     },
     QStringLiteral("change of the sequence")},
    {"NewBoltsStepInBothColumns", [](JobEditorUndo& t) { chooseInFrameMenu(t, "createalternativeTool1"); },
     [](JobEditorUndo& t) {
         const int rows = t.editor->sequenceForm()->view(1)->model()->rowCount();
         QTest::mouseDClick(&t.panel(), Qt::LeftButton, {}, t.freePoint());
         QApplication::processEvents();
         EXPECT_EQ(t.editor->sequenceForm()->view(1)->model()->rowCount(), rows + 1);
     },
     QStringLiteral("new bolt '")},
    {"DeleteRightSequence", [](JobEditorUndo& t) { chooseInFrameMenu(t, "createalternativeTool1"); },
     [](JobEditorUndo& t) { chooseInFrameMenu(t, "deletealternativeAblauf"); }, QStringLiteral("change of the sequence")},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Sequence, JobEditorUndoChanges, ::testing::ValuesIn(sequenceCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Steps moved in the parallel column, then the column deleted: undone step by step, each
// state of both columns comes back; redone, the column is gone again and the left column
// is as the planner left it.
TEST_F(JobEditorUndo, TheParallelColumnComesBackWithItsOwnOrderStepByStep)
{
    const int part = jobByPicture("getriebegehaeuse");
    openActive(part);
    const QStringList opened = jobDump();
    chooseInFrameMenu(*this, "createalternativeTool1");
    editor->history().capture();
    const QStringList created = jobDump();
    dragStep(0, 2, 1);
    editor->history().capture();
    const QStringList moved = jobDump();
    ASSERT_NE(moved, created);
    chooseInFrameMenu(*this, "deletealternativeAblauf");
    editor->history().capture();
    ASSERT_EQ(editor->sequenceForm()->view(1), nullptr);

    pressUndo();
    EXPECT_TRUE(same(jobDump(), moved));
    pressUndo();
    EXPECT_TRUE(same(jobDump(), created));
    pressUndo();
    EXPECT_TRUE(same(jobDump(), opened));
    pressRedo();
    pressRedo();
    EXPECT_TRUE(same(jobDump(), moved));
    // The restored right column is worked on as before: a drag in it is a new step.
    dragStep(2, 0, 1);
    editor->history().capture();
    EXPECT_FALSE(redoAction()->isEnabled());
    pressUndo();
    EXPECT_TRUE(same(jobDump(), moved));
    chooseInFrameMenu(*this, "deletealternativeAblauf");
    editor->history().capture();
    EXPECT_EQ(editor->sequenceForm()->view(1), nullptr);
    click(button("btnSave"));
    EXPECT_FALSE(editor->isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}
