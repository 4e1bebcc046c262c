// Undo and redo in the job editor, driven as the planner drives it: each kind of change made
// through the window's widgets, then Ctrl+Z and Ctrl+Y. Undo gives back the whole job (every
// bolt, marker, step, operation, tool row and property value) and the rows of the open
// transaction; redo gives back what the change made; a job saved after an undo is the job
// saved without the change.
#include "JobEditorUndoFixture.h"

namespace {

const ChangeCase changeCases[] = {
    {"AddBoltByDoubleClick", nullptr,
     [](JobEditorUndo& t) {
         QTest::mouseDClick(&t.panel(), Qt::LeftButton, {}, t.freePoint());
         QApplication::processEvents();
     },
     QStringLiteral("new bolt '")},
    {"MoveMarker", nullptr, [](JobEditorUndo& t) { t.dragMarker(t.recordAt(1), QPoint(30, 20)); }, QStringLiteral("move of bolt '")},
    {"ResizeByShiftClick", nullptr, [](JobEditorUndo& t) { t.clickMarker(t.recordAt(0), Qt::ShiftModifier); },
     QStringLiteral("resize of bolt '")},
    {"ApplySizeForAll", [](JobEditorUndo& t) { t.clickMarker(t.recordAt(0), Qt::ControlModifier); },
     [](JobEditorUndo& t) { t.chooseInMarkerMenu(t.recordAt(0), "applySizeForAll"); },
     QStringLiteral("resize of ")},
    {"DeleteBoltButton", [](JobEditorUndo& t) { t.clickMarker(t.recordAt(1)); },
     [](JobEditorUndo& t) { t.click(t.button("btnDeleteTask")); },
     QStringLiteral("deletion of bolt '")},
    {"DeleteAllBolts", nullptr,
     [](JobEditorUndo& t) {
         t.prompt.answerYes();
         t.click(t.button("btnDeleteAll"));
     },
     QStringLiteral("deletion of ")},
    {"RenameBoltInTheList", nullptr,
     [](JobEditorUndo& t) { t.typeInto(t.editor->boltList(), t.editor->boltList()->model()->index(0, 1), QStringLiteral("Deckel")); },
     QStringLiteral("rename of bolt '")},
    {"BoltPropertyValue", [](JobEditorUndo& t) { t.clickMarker(t.recordAt(0)); },
     [](JobEditorUndo& t) {
         t.typeProperty("taskProperties", t.model().taskProperties(), "schraube", QStringLiteral("M8x20"));
     },
     QStringLiteral("properties of bolt '")},
    {"JobPropertyValue", [](JobEditorUndo& t) { t.click(t.button("btnEditJobProperties")); },
     [](JobEditorUndo& t) {
         t.typeProperty("jobProperties", t.model().jobProperties(), "taktzeit", QStringLiteral("42"));
     },
     QStringLiteral("change of the job properties")},
    {"NewOperation", nullptr, [](JobEditorUndo& t) { t.click(t.button("btnNewOperation")); }, QStringLiteral("new operation '")},
    {"DeleteOperation", nullptr,
     [](JobEditorUndo& t) {
         const int row = t.operationWithOneToolRow();
         ASSERT_GE(row, 0);
         t.focusOperation(row);
         t.prompt.answerOk();
         t.click(t.button("btnDeleteOperation"));
     },
     QStringLiteral("deletion of operation '")},
    {"RenameOperation", nullptr, [](JobEditorUndo& t) { t.typeOperationCell(0, OperationList::NameColumn, QStringLiteral("M8 neu")); },
     QStringLiteral("rename of operation '")},
    {"EditTorque", nullptr, [](JobEditorUndo& t) { t.typeOperationCell(0, OperationList::TColumn, QStringLiteral("23,75")); },
     QStringLiteral("edit of operation '")},
    {"AddRework", nullptr,
     [](JobEditorUndo& t) {
         const int row = t.operationWithOneToolRow();
         ASSERT_GE(row, 0);
         t.focusOperation(row);
         t.click(t.button("btnAddRework"));
     },
     QStringLiteral("tool rows of operation '")},
    {"MoveStepByDrag", nullptr, [](JobEditorUndo& t) { t.dragStep(0, 2); }, QStringLiteral("change of the sequence")},
    {"AddPreTorqueStep",
     [](JobEditorUndo& t) { // a new bolt has its final-torque step only
         QTest::mouseDClick(&t.panel(), Qt::LeftButton, {}, t.freePoint());
         QApplication::processEvents();
     },
     [](JobEditorUndo& t) {
         const int row = t.finalRowWithoutPreTorque();
         ASSERT_GE(row, 0) << "every bolt has its pre-torque step";
         t.chooseInRowMenu(row, "addPreTorque");
     },
     QStringLiteral("change of the sequence")},
    {"RemoveStep", nullptr,
     [](JobEditorUndo& t) {
         const int row = t.rowOfStage(Stage::PreTorque) >= 0 ? t.rowOfStage(Stage::PreTorque) : t.rowOfStage(Stage::CheckTorque);
         ASSERT_GE(row, 0) << "the job has no step that can be removed";
         t.chooseInRowMenu(row, "deleteSteps");
     },
     QStringLiteral("change of the sequence")},
    {"ChangeImage", nullptr,
     [](JobEditorUndo& t) {
         t.prompt.answerOpenFile(t.pictureFile());
         t.click(t.button("btnChangeImage"));
     },
     QStringLiteral("change of the image")},
    {"RenumberByClicking", nullptr,
     [](JobEditorUndo& t) {
         t.click(t.editor->renumberButton());
         std::vector<tSST*> records;
         for (const auto& entry : t.model().boltMarkers())
             records.push_back(entry.second.get());
         for (auto it = records.rbegin(); it != records.rend(); ++it)
             if ((*it)->finalStepNo > 0)
                 t.clickMarker(**it);
         if (t.editor->renumbering().active())
             t.click(t.editor->renumberButton());
     },
     QStringLiteral("change of the sequence")},
};

} // namespace

// Each kind of change: undo gives back the job and the transaction's rows as they were, redo
// gives back what the change made, and a save after the undo stores what a save of the
// untouched job stores.
TEST_P(JobEditorUndoChanges, UndoGivesBackTheJobRedoTheChangeAndASaveAfterUndoIsASaveWithoutIt)
{
    const ChangeCase& c = GetParam();
    const int part = jobByPicture("getriebegehaeuse");
    ASSERT_GT(part, 0);
    if (c.stored)
        c.stored(*this);

    // What saving the job unchanged stores.
    const QMap<QString, qint64> generatorsBefore = generators();
    openActive(part);
    click(button("btnSave"));
    ASSERT_FALSE(editor->isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    const QMap<QString, QStringList> savedUnchanged = tables();

    openActive(part);
    if (c.prepare)
        c.prepare(*this);
    editor->boltList()->setFocus();
    QApplication::processEvents();
    prompt.clear();
    editor->history().capture();
    const bool preparedStep = undoAction()->isEnabled(); // the preparation changed the job
    EXPECT_EQ(button("btnUndo")->isEnabled(), preparedStep);
    const QStringList before = jobDump();
    const QMap<QString, QStringList> rowsBefore = tables();

    c.change(*this);
    editor->boltList()->setFocus();
    QApplication::processEvents();
    const QStringList done = jobDump();
    const QMap<QString, QStringList> rowsDone = tables();
    ASSERT_NE(done, before) << "the change changed nothing";
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    editor->history().capture();
    EXPECT_TRUE(undoAction()->isEnabled());
    EXPECT_TRUE(button("btnUndo")->isEnabled());
    EXPECT_TRUE(undoAction()->text().startsWith(undoOf(c.undoText))) << undoAction()->text().toStdString();
    EXPECT_TRUE(button("btnUndo")->toolTip().startsWith(undoOf(c.undoText))) << button("btnUndo")->toolTip().toStdString();
    EXPECT_FALSE(redoAction()->isEnabled());

    pressUndo();
    EXPECT_TRUE(same(jobDump(), before));
    EXPECT_TRUE(same(tables(), rowsBefore));
    EXPECT_EQ(undoAction()->isEnabled(), preparedStep);
    if (!preparedStep) {
        EXPECT_EQ(undoAction()->text(), _("Undo"));
    }
    EXPECT_TRUE(redoAction()->isEnabled());
    EXPECT_TRUE(redoAction()->text().startsWith(_("Redo %1").arg(c.undoText))) << redoAction()->text().toStdString();

    pressRedo();
    EXPECT_TRUE(same(jobDump(), done));
    EXPECT_TRUE(same(tables(), rowsDone));
    EXPECT_FALSE(redoAction()->isEnabled());

    pressUndo();
    EXPECT_TRUE(same(jobDump(), before));
    EXPECT_TRUE(same(tables(), rowsBefore));

    // The preparation undone too, and saved: the job is the job saved untouched (the
    // generators as for that save).
    if (preparedStep)
        pressUndo();
    EXPECT_FALSE(undoAction()->isEnabled());
    prompt.clear();
    resetGenerators(generatorsBefore);
    click(button("btnSave"));
    EXPECT_FALSE(editor->isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(same(tables(), savedUnchanged));
}

INSTANTIATE_TEST_SUITE_P(Job, JobEditorUndoChanges, ::testing::ValuesIn(changeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Steps come one per action and go back in order; a new change after an undo drops the
// redo; "save" ends the history with the editor; cancel after undo asks only when the job
// differs from the one opened.
TEST_F(JobEditorUndo, StepsGoBackInOrderANewChangeDropsTheRedoAndCancelAsksOnlyForRealChanges)
{
    const int part = jobByPicture("getriebegehaeuse");
    const QMap<QString, QStringList> rowsBeforeOpening = tables();
    openActive(part);
    const QStringList opened = jobDump();
    const QMap<QString, QStringList> rowsOpened = tables();
    dragMarker(recordAt(0), QPoint(25, 10));
    const QStringList moved = jobDump();
    click(button("btnNewOperation"));
    const QStringList added = jobDump();
    typeOperationCell(model().operations().count() - 1, OperationList::TColumn, QStringLiteral("12.5"));
    editor->boltList()->setFocus();

    pressUndo();
    EXPECT_TRUE(same(jobDump(), added));
    // The marker menu names the step an undo takes back, and takes it back.
    QMenu* menu = openMarkerMenu(recordAt(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(undoAction()->text(), _("Undo %1").arg(_("new operation '%1'").arg(_("Operation ") + QString::number(model().operations().count()))));
    EXPECT_TRUE(menu->actions().contains(undoAction()));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(undoAction()).center());
    QApplication::processEvents();
    EXPECT_TRUE(same(jobDump(), moved));
    pressUndo();
    EXPECT_TRUE(same(jobDump(), opened));
    EXPECT_TRUE(same(tables(), rowsOpened));
    pressUndo(); // nothing left: nothing happens
    EXPECT_TRUE(same(jobDump(), opened));

    pressRedo();
    EXPECT_TRUE(same(jobDump(), moved));
    clickMarker(recordAt(1), Qt::ShiftModifier); // a new change: the redo of the operation is gone
    editor->history().capture();
    EXPECT_FALSE(redoAction()->isEnabled());
    pressRedo();
    EXPECT_EQ(model().operations().count(), int(std::count_if(opened.cbegin(), opened.cend(), [](const QString& line) {
                  return line.startsWith(QLatin1String("operation "));
              })));

    // Everything undone: the job is the opened one, and cancel closes without asking.
    pressUndo();
    pressUndo();
    EXPECT_TRUE(same(jobDump(), opened));
    click(button("btnCancel"));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::YesNo).isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(same(tables(), rowsBeforeOpening));

    // Saved, the history is gone: the next editing of the job starts without steps.
    openActive(part);
    dragMarker(recordAt(0), QPoint(25, 10));
    click(button("btnSave"));
    ASSERT_FALSE(editor->isVisible());
    openActive(part);
    editor->history().capture();
    EXPECT_FALSE(undoAction()->isEnabled());
    EXPECT_FALSE(editor->history().canUndo());
}

// What the planner only looks at is no step, but each state shows it as the planner last
// saw it there: an undo shows the bolt that was selected just before the change, a redo
// the bolt selected after it, each with its own properties.
TEST_F(JobEditorUndo, UndoAndRedoShowTheBoltSelectedInTheStateTheyGoBackTo)
{
    openActive(jobByPicture("getriebegehaeuse"));
    const int a = recordAt(0).bolt, b = recordAt(1).bolt, c = recordAt(2).bolt;
    clickMarker(*model().record(a));
    editor->history().capture();
    const QStringList beforeMove = jobDump();
    dragMarker(*model().record(b), QPoint(20, 12));
    editor->history().capture();
    ASSERT_TRUE(undoAction()->isEnabled());
    clickMarker(*model().record(c));
    editor->history().capture();
    const QStringList afterMove = jobDump();
    EXPECT_EQ(model().selectedBolt(), c);

    pressUndo();
    EXPECT_EQ(model().selectedBolt(), a);
    EXPECT_TRUE(same(jobDump(), beforeMove));
    pressRedo();
    EXPECT_EQ(model().selectedBolt(), c);
    EXPECT_TRUE(same(jobDump(), afterMove));
}

// A random walk of changes, undos and redos through the widgets: undoing every step gives
// back the opened job and rows, redoing them all gives back the walked job, and the job
// left passes the save checks and saves.
TEST_F(JobEditorUndo, RandomChangesUndosAndRedosEndInAJobThatPassesTheChecksAndSaves)
{
    // OGE_RANDOM_SEED repeats a walk whose seed a failed run printed.
    const unsigned seed = randomWalkSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto pick = [&random](int count) { return int(std::uniform_int_distribution<int>(0, count - 1)(random)); };

    const int part = jobByPicture("getriebegehaeuse");
    openActive(part);
    QStringList opened = jobDump();
    const QMap<QString, QStringList> rowsOpened = tables();
    // What the planner looks at follows them while the job stands as opened (also when the
    // walk undid every step and clicked on): undoing every step shows it as last seen there.
    const auto atRest = [&] {
        editor->history().capture();
        if (!editor->history().canUndo())
            opened = jobDump();
    };
    // Changes that leave a job the checks accept: markers moved and resized, bolts deleted,
    // torques typed within their limits, pre-torque steps put before their final step or
    // removed; and undo and redo.
    for (int step = 0; step < 40; ++step) {
        const int action = pick(9);
        SCOPED_TRACE(testing::Message() << "step " << step << " action " << action);
        const int bolts = int(model().boltMarkers().size());
        switch (action) {
        case 0:
            if (bolts > 0)
                dragMarker(recordAt(pick(bolts)), QPoint(pick(40) - 20, pick(40) - 20));
            break;
        case 1:
            if (bolts > 0)
                clickMarker(recordAt(pick(bolts)), pick(2) ? Qt::ShiftModifier : Qt::ControlModifier);
            break;
        case 2:
            if (bolts > 2) {
                clickMarker(recordAt(pick(bolts)));
                atRest();
                click(button("btnDeleteTask"));
            }
            break;
        case 3: {
            const int row = pick(model().operations().count());
            const OperationRow& op = model().operations().row(row);
            const double t = std::round((op.tMin + (op.tMax - op.tMin) * pick(11) / 10.0) * 2) / 2;
            typeOperationCell(row, OperationList::TColumn, QString::number(t).replace(QLatin1Char('.'), QLatin1Char(',')));
            break;
        }
        case 4: {
            QList<int> finals;
            // A bolt that still has its pre-torque step: it moves before the final one (a
            // new one would have no operation yet).
            for (int p = 0; p < left().rowCount(); ++p) {
                const SequenceStep& row = left().record(left().recordAt(p));
                if (row.stage == Stage::FinalTorque && left().findRecord(row.bolt, Stage::PreTorque) >= 0)
                    finals << p;
            }
            if (!finals.isEmpty()) {
                const int row = finals.at(pick(int(finals.size())));
                selectStepRow(row);
                atRest();
                chooseInRowMenu(row, "addPreTorque");
            }
            break;
        }
        case 5:
            if (rowOfStage(Stage::PreTorque) >= 0) {
                selectStepRow(rowOfStage(Stage::PreTorque));
                atRest();
                chooseInRowMenu(rowOfStage(Stage::PreTorque), "deleteSteps");
            }
            break;
        case 6:
            pressUndo();
            break;
        case 7:
            pressUndo();
            break;
        default:
            pressRedo();
            break;
        }
        editor->boltList()->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
        prompt.clear();
        atRest();
    }
    editor->history().capture();
    const QStringList walked = jobDump();
    const QMap<QString, QStringList> rowsWalked = tables();
    int steps = 0;
    while (undoAction()->isEnabled() && steps < 100) {
        pressUndo();
        ++steps;
    }
    EXPECT_TRUE(same(jobDump(), opened));
    EXPECT_TRUE(same(tables(), rowsOpened));
    for (int i = 0; i < steps; ++i)
        pressRedo();
    EXPECT_TRUE(same(jobDump(), walked));
    EXPECT_TRUE(same(tables(), rowsWalked));

    const QList<JobProblem> problems = model().CheckJob();
    EXPECT_TRUE(problems.isEmpty()) << problems.first().text.toStdString();
    click(button("btnSave"));
    EXPECT_FALSE(editor->isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(editor->result(), 1);
}
