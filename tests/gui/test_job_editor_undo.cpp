// Undo and redo in the job editor, driven as the planner drives it: each kind of change made
// through the window's widgets, then Ctrl+Z and Ctrl+Y. Undo gives back the whole job (every
// bolt, marker, step, operation, tool row and property value) and the rows of the open
// transaction; redo gives back what the change made; a job saved after an undo is the job
// saved without the change.
#include "JobEditorFixture.h"

#include "DatabaseDump.h"
#include "base/Translation.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobRenumbering.h"
#include "jobeditor/JobUndoHistory.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "sequence/ui/StaffelView.h"
#include "sequence/ui/TAblaufForm.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QWindow>

#include <functional>
#include <iostream>
#include <cmath>
#include <random>

class JobEditorUndo : public JobEditorTest
{
public:
    using JobEditorTest::prompt;
    QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QTableView* propertyView(const char* name) { return editor->findChild<QTableView*>(QString::fromLatin1(name)); }
    QAction* undoAction() { return editor->findChild<QAction*>(QStringLiteral("actUndo")); }
    QAction* redoAction() { return editor->findChild<QAction*>(QStringLiteral("actRedo")); }

    void openActive(int part)
    {
        openJob(part);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        editor->boltList()->setFocus();
    }
    // Ctrl+Z / Ctrl+Y where the focus is (outside any text being typed), then the event loop.
    void press(int key)
    {
        // Offscreen, a closed popup keeps the focus of the window system; a person's window
        // is active again once the popup is gone.
        if (QApplication::activeWindow() != editor.get()) {
            editor->windowHandle()->requestActivate();
            EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == editor.get(); }, 2000));
        }
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : editor.get();
        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
        QApplication::processEvents();
    }
    void pressUndo() { press(Qt::Key_Z); }
    void pressRedo() { press(Qt::Key_Y); }

    // The whole job as the editor holds and shows it.
    QStringList jobDump()
    {
        QStringList d;
        const RowSet& list = model().bolts();
        for (int row = 0; row < list.rowCount(); ++row) {
            QStringList cells;
            for (const char* column : {"BOLT", "SEQ", "NAME", "POS_CTRL", "POS_X", "POS_Y", "V_SIZE"})
                cells << list.valueAt(row, QString::fromLatin1(column)).toString();
            d << QStringLiteral("list: ") + cells.join(QLatin1Char('|'));
        }
        for (const auto& [bolt, r] : model().boltMarkers()) {
            QString line = QStringLiteral("bolt %1 '%2' at %3,%4 size %5 sensor %6 placed %7 steps %8/%9/%10")
                               .arg(bolt)
                               .arg(r->name)
                               .arg(r->posX, 0, 'g', 17)
                               .arg(r->posY, 0, 'g', 17)
                               .arg(r->sizeDivisor)
                               .arg(r->posSensor)
                               .arg(r->placed)
                               .arg(r->preStepNo)
                               .arg(r->finalStepNo)
                               .arg(r->checkStepNo);
            for (auto it = r->taskProperties.cbegin(); it != r->taskProperties.cend(); ++it)
                line += QStringLiteral(" task[%1]=%2").arg(it.key(), it.value());
            for (auto stage = r->actionProperties.cbegin(); stage != r->actionProperties.cend(); ++stage)
                for (auto it = stage.value().cbegin(); it != stage.value().cend(); ++it)
                    line += QStringLiteral(" action%1[%2]=%3").arg(stage.key()).arg(it.key(), it.value());
            const MarkerControl& m = marker(*r);
            line += QStringLiteral(" shown %1 %2,%3 %4x%5")
                        .arg(m.isVisible())
                        .arg(m.x())
                        .arg(m.y())
                        .arg(m.width())
                        .arg(m.height());
            d << line;
        }
        d << QStringLiteral("selected %1").arg(model().selectedBolt());
        OperationList& ops = model().operations();
        for (int row = 0; row < ops.count(); ++row) {
            const OperationRow& op = ops.row(row);
            QString line = QStringLiteral("operation %1 '%2' T %3 %4 %5 A %6 %7 %8 check %9")
                               .arg(op.number)
                               .arg(op.name)
                               .arg(op.tMin)
                               .arg(op.t)
                               .arg(op.tMax)
                               .arg(op.aMin)
                               .arg(op.a)
                               .arg(op.aMax)
                               .arg(op.check);
            for (int tool = 0; tool < op.toolCount(); ++tool) {
                line += QStringLiteral(" | tool");
                for (OperationRow::ToolColumn column : {OperationRow::ToolSeq, OperationRow::ToolTool, OperationRow::ToolType,
                                                        OperationRow::ToolProgram, OperationRow::ToolSocket,
                                                        OperationRow::ToolStation}) {
                    const QVariant cell = op.toolCell(tool, column);
                    line += QLatin1Char(' ') + (cell.isNull() ? QStringLiteral("<null>") : cell.toString());
                }
            }
            d << line;
            // What the grid shows of the row.
            d << QStringLiteral("grid: ") + ops.index(row, OperationList::NameColumn).data().toString()
                     + QLatin1Char('|') + ops.index(row, OperationList::TColumn).data().toString();
        }
        d << QStringLiteral("names: ") + ops.operationNames().join(QLatin1Char(','));
        for (int slot = 0; slot < 2; ++slot) {
            const tStaffel* column = model().frame().sequence(slot);
            if (!column)
                continue;
            for (int p = 0; p < column->rowCount(); ++p) {
                const SequenceStep& s = column->record(column->recordAt(p));
                d << QStringLiteral("step %1: %2 n%3 bolt %4 op %5 stage %6 '%7' shown %8")
                         .arg(slot)
                         .arg(s.step)
                         .arg(s.n)
                         .arg(s.bolt)
                         .arg(s.operation)
                         .arg(s.stage)
                         .arg(QString::fromLatin1(s.description.toHex()))
                         .arg(column->index(p, tStaffel::OperationColumn).data().toString());
            }
        }
        d << QStringLiteral("frame height %1").arg(model().frame().height());
        for (PropertyList* list : {&model().jobProperties(), &model().taskProperties()})
            for (const PropertyList::Row& row : list->rows())
                d << QStringLiteral("property %1=%2").arg(row.title, row.value);
        d << QStringLiteral("image changed %1").arg(model().imageChanged());
        return d;
    }

    QMap<QString, QStringList> tables() { return dumpTables(db->taGraficInterface()); }

    // Two dumps are equal; when not, the lines that differ are named.
    static ::testing::AssertionResult same(const QStringList& actual, const QStringList& expected)
    {
        if (actual == expected)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        for (const QString& line : actual)
            if (!expected.contains(line))
                failure << "\n  now only: " << line.toStdString();
        for (const QString& line : expected)
            if (!actual.contains(line))
                failure << "\n  expected only: " << line.toStdString();
        if (actual.size() == expected.size())
            failure << "\n  (the same lines in another order)";
        return failure;
    }
    static ::testing::AssertionResult same(const QMap<QString, QStringList>& actual, const QMap<QString, QStringList>& expected)
    {
        if (actual == expected)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        for (const QString& table : actual.keys() + expected.keys()) {
            const QStringList a = actual.value(table), e = expected.value(table);
            if (a == e)
                continue;
            for (const QString& row : a)
                if (!e.contains(row))
                    failure << "\n  " << table.toStdString() << " now only: " << row.toStdString();
            for (const QString& row : e)
                if (!a.contains(row))
                    failure << "\n  " << table.toStdString() << " expected only: " << row.toStdString();
        }
        return failure;
    }

    QMap<QString, qint64> generators()
    {
        QMap<QString, qint64> values;
        for (const QVariant& name :
             column(QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
            values.insert(name.toString(),
                          column(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(name.toString())).value(0).toLongLong());
        return values;
    }
    void resetGenerators(const QMap<QString, qint64>& values)
    {
        const QMap<QString, qint64> now = generators();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            column(QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(it.key()).arg(it.value() - now.value(it.key())));
    }

    // The cell editor open now (a closed one is hidden until it is deleted).
    static QLineEdit* cellEditor(QAbstractItemView* view)
    {
        for (QLineEdit* line : view->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (line->isVisible())
                return line;
        return nullptr;
    }
    // Types `text` into a cell with F2 and Enter, as a person does.
    void typeInto(QAbstractItemView* view, const QModelIndex& cell, const QString& text)
    {
        view->setFocus();
        view->scrollTo(cell);
        const QPoint at = view->visualRect(cell).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* line = cellEditor(view);
        if (!line) {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            line = cellEditor(view);
        }
        ASSERT_NE(line, nullptr) << "no cell editor opened";
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
    }
    void typeProperty(const char* view, PropertyList& list, const char* title, const QString& text)
    {
        const int row = list.rowOf(QString::fromLatin1(title));
        ASSERT_GE(row, 0) << title;
        QTableView* grid = propertyView(view);
        typeInto(grid, grid->model()->index(row, PropertyList::ValueColumn), text);
    }
    void typeOperationCell(int row, int column, const QString& text)
    {
        OperationsGrid* grid = editor->operationsGrid();
        typeInto(grid, model().operations().index(row, column), text);
    }

    void dragMarker(tSST& r, const QPoint& by)
    {
        const QPoint c = marker(r).rect().center();
        QTest::mousePress(&marker(r), Qt::LeftButton, {}, c);
        QTest::mouseMove(&marker(r), c + by / 4);
        QTest::mouseMove(&marker(r), c + by);
        QTest::mouseRelease(&marker(r), Qt::LeftButton, {}, c + by);
        QApplication::processEvents();
    }
    void clickMarker(tSST& r, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(&marker(r), Qt::LeftButton, modifiers, marker(r).rect().center());
        QApplication::processEvents();
    }
    // A point of the picture that no marker covers.
    QPoint freePoint()
    {
        for (int y = 40; y < panel().height() - 40; y += 17)
            for (int x = 40; x < panel().width() - 40; x += 17) {
                bool covered = false;
                for (const auto& entry : model().boltMarkers())
                    covered = covered || marker(*entry.second).geometry().adjusted(-4, -4, 4, 4).contains(QPoint(x, y));
                if (!covered)
                    return {x, y};
            }
        ADD_FAILURE() << "no free point on the picture";
        return {};
    }
    void click(QPushButton* b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The sequence column's view and a displayed row's point in it.
    StaffelView& stepView() { return *editor->sequenceForm()->view(0); }
    QPoint stepPoint(int row) { return stepView().visualRect(stepView().model()->index(row, tStaffel::BoltColumn)).center(); }
    void dragStep(int from, int to)
    {
        QWidget* vp = stepView().viewport();
        const QPoint a = stepPoint(from), b = stepPoint(to);
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(vp, a + (b - a) * i / 4);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
        QApplication::processEvents();
    }
    // The right button on a displayed row, then the item of the menu it opened.
    void chooseInRowMenu(int row, const char* item)
    {
        QWidget* vp = stepView().viewport();
        stepView().scrollTo(stepView().model()->index(row, tStaffel::BoltColumn));
        QApplication::processEvents();
        QTest::mouseClick(vp, Qt::LeftButton, {}, stepPoint(row));
        QTest::mousePress(vp, Qt::RightButton, {}, stepPoint(row));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::mouseRelease(vp, Qt::RightButton, {}, stepPoint(row));
        ASSERT_NE(menu, nullptr) << "no menu";
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }
    // The right button on a marker opens the marker menu: the item is chosen in it.
    QMenu* openMarkerMenu(tSST& r)
    {
        QTest::mousePress(&marker(r), Qt::RightButton, {}, marker(r).rect().center());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::mouseRelease(&marker(r), Qt::RightButton, {}, marker(r).rect().center());
        EXPECT_NE(menu, nullptr) << "no marker menu";
        return menu;
    }
    void chooseInMarkerMenu(tSST& r, const char* item)
    {
        QMenu* menu = openMarkerMenu(r);
        ASSERT_NE(menu, nullptr);
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
        if (!action) // the undo items belong to the window
            action = editor->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_TRUE(action && action->isEnabled()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }
    // The displayed row of the first step of that stage; -1 when none.
    int rowOfStage(int stage)
    {
        for (int p = 0; p < left().rowCount(); ++p)
            if (left().record(left().recordAt(p)).stage == stage)
                return p;
        return -1;
    }
    // The displayed final-torque row of a bolt without pre-torque step; -1 when none.
    int finalRowWithoutPreTorque()
    {
        for (int p = 0; p < left().rowCount(); ++p) {
            const SequenceStep& row = left().record(left().recordAt(p));
            if (row.stage == Stage::FinalTorque && left().findRecord(row.bolt, Stage::PreTorque) < 0)
                return p;
        }
        return -1;
    }
    // The first operation with exactly one tool row.
    int operationWithOneToolRow()
    {
        OperationList& ops = model().operations();
        for (int row = 0; row < ops.count(); ++row)
            if (ops.row(row).toolCount() == 1)
                return row;
        return -1;
    }
    void focusOperation(int row)
    {
        OperationsGrid* grid = editor->operationsGrid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(model().operations().index(row, OperationList::NameColumn)).center());
        QApplication::processEvents();
    }
    QString pictureFile()
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = dirPath(QStringLiteral("neu.bmp"));
        EXPECT_TRUE(picture.save(path, "BMP"));
        return path;
    }
};

namespace {

struct ChangeCase
{
    const char* name;
    std::function<void(JobEditorUndo&)> prepare; // may be empty; a step of its own
    std::function<void(JobEditorUndo&)> change;
    QString undoText; // what the Undo command names ("Undo ..." begins so)
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

QString undoOf(const QString& what) { return _("Undo %1").arg(what); }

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
    {"DeleteBoltButton", nullptr,
     [](JobEditorUndo& t) {
         t.clickMarker(t.recordAt(1));
         t.click(t.button("btnDeleteTask"));
     },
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
    {"BoltPropertyValue", nullptr,
     [](JobEditorUndo& t) {
         t.clickMarker(t.recordAt(0));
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

class JobEditorUndoChanges : public JobEditorUndo, public ::testing::WithParamInterface<ChangeCase>
{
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
    if (!preparedStep)
        EXPECT_EQ(undoAction()->text(), _("Undo"));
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

// A random walk of changes, undos and redos through the widgets: undoing every step gives
// back the opened job and rows, redoing them all gives back the walked job, and the job
// left passes the save checks and saves.
TEST_F(JobEditorUndo, RandomChangesUndosAndRedosEndInAJobThatPassesTheChecksAndSaves)
{
    const unsigned seed = std::random_device{}();
    std::cout << "random walk seed " << seed << std::endl;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto pick = [&random](int count) { return int(std::uniform_int_distribution<int>(0, count - 1)(random)); };

    const int part = jobByPicture("getriebegehaeuse");
    openActive(part);
    const QStringList opened = jobDump();
    const QMap<QString, QStringList> rowsOpened = tables();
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
            if (!finals.isEmpty())
                chooseInRowMenu(finals.at(pick(int(finals.size()))), "addPreTorque");
            break;
        }
        case 5:
            if (rowOfStage(Stage::PreTorque) >= 0)
                chooseInRowMenu(rowOfStage(Stage::PreTorque), "deleteSteps");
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
