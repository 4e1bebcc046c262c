/*
 * Drives the job editor in undo and redo tests through its widgets, much as a person would.
 * JobEditorUndo adds to JobEditorTest: it opens a job with the window active and presses Ctrl+Z
 * and Ctrl+Y where the focus is. It also types into cells, clicks and drags markers and sequence
 * rows, and picks items from context menus. jobDump writes everything the model and views hold as
 * lines of text and tables() dumps the database, so a test can compare the states before a change,
 * after undo and after redo with same. ChangeCase describes one parameterised change, with an
 * optional preparation, optional stored rows and the Undo text it expects.
 */
#pragma once

#include "JobEditorFixture.h"
#include "UndoChecks.h"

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

// The fixture's helpers locate their widgets by object name and let the event loop run after each
// input, so what they return is the state once the input has been handled.
class JobEditorUndo : public JobEditorTest
{
public:
    using JobEditorTest::prompt;
    using JobEditorTest::column;
    using JobEditorTest::exec;
    // These lookups return null when the window has no child with that name and type; click
    // asserts that its button is not null.
    QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QTableView* propertyView(const char* name) { return editor->findChild<QTableView*>(QString::fromLatin1(name)); }
    QAction* undoAction() { return editor->findChild<QAction*>(QStringLiteral("actUndo")); }
    QAction* redoAction() { return editor->findChild<QAction*>(QStringLiteral("actRedo")); }

    // The bolt list gets the focus last, so later shortcuts are sent from inside the editor
    // window.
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
            // Activation is requested from the window system and waited for for up to 2000 ms;
            // activateWindow alone does not help while a hidden popup still counts as active.
            editor->windowHandle()->requestActivate();
            EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == editor.get(); }, 2000));
        }
        // The key goes to the focused widget, so the shortcut is resolved from where the focus is;
        // with no focus the window itself gets it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : editor.get();
        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
        QApplication::processEvents();
    }
    void pressUndo() { press(Qt::Key_Z); }
    void pressRedo() { press(Qt::Key_Y); }

    // The whole job as the editor holds and shows it.
    QStringList jobDump()
    {
        // Each part of the model and views becomes text lines, so two states can be compared line
        // by line with same.
        QStringList d;
        // Each bolt-list row gives one line of seven fixed columns joined by '|'.
        const RowSet& list = model().bolts();
        for (int row = 0; row < list.rowCount(); ++row) {
            QStringList cells;
            for (const char* column : {"BOLT", "SEQ", "NAME", "POS_CTRL", "POS_X", "POS_Y", "V_SIZE"})
                cells << list.valueAt(row, QString::fromLatin1(column)).toString();
            d << QStringLiteral("list: ") + cells.join(QLatin1Char('|'));
        }
        // Positions are written with 17 significant digits, which is enough to round-trip a double
        // exactly, so a position that moves back by undo must match to the last bit.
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
            // Task properties and, for each stage, action properties are appended as key=value
            // pairs in the maps' key order.
            for (auto it = r->taskProperties.cbegin(); it != r->taskProperties.cend(); ++it)
                line += QStringLiteral(" task[%1]=%2").arg(it.key(), it.value());
            for (auto stage = r->actionProperties.cbegin(); stage != r->actionProperties.cend(); ++stage)
                for (auto it = stage.value().cbegin(); it != stage.value().cend(); ++it)
                    line += QStringLiteral(" action%1[%2]=%3").arg(stage.key()).arg(it.key(), it.value());
            // The marker widget's visibility and geometry are included, so a marker that is drawn
            // wrongly after undo shows up as a difference.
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
        // Each tool row writes its six cells, and a null cell is written as <null> so that it
        // differs from an empty string.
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
        // The operation names are joined with commas, so their order counts as well.
        d << QStringLiteral("names: ") + ops.operationNames().join(QLatin1Char(','));
        // Both sequence slots are walked, and a slot with no sequence is skipped. Each step is
        // read through recordAt, so the displayed order is dumped.
        for (int slot = 0; slot < 2; ++slot) {
            const tStaffel* column = model().frame().sequence(slot);
            if (!column)
                continue;
            for (int p = 0; p < column->rowCount(); ++p) {
                // The description is written as hex, so its bytes are compared exactly, including
                // characters that would not print.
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
        // A missing view is written as not shown with -1 rows, so it differs from an empty view,
        // which has 0 rows.
        for (int slot = 0; slot < 2; ++slot) {
            const StaffelView* view = editor->sequenceForm()->view(slot);
            d << QStringLiteral("column %1 shown %2 rows %3")
                     .arg(slot)
                     .arg(view && view->isVisible())
                     .arg(view ? view->model()->rowCount() : -1);
        }
        // Job and task properties are listed as title=value in the order of their rows.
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
        // Equal lists succeed. Otherwise each line found in only one list is named, but contains
        // ignores how often a line occurs.
        if (actual == expected)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        for (const QString& line : actual)
            if (!expected.contains(line))
                failure << "\n  now only: " << line.toStdString();
        for (const QString& line : expected)
            if (!actual.contains(line))
                failure << "\n  expected only: " << line.toStdString();
        // The note is added whenever the sizes match, including when lines differ.
        if (actual.size() == expected.size())
            failure << "\n  (the same lines in another order)";
        return failure;
    }
    static ::testing::AssertionResult same(const QMap<QString, QStringList>& actual, const QMap<QString, QStringList>& expected)
    {
        return sameTableRows(actual, expected);
    }

    QMap<QString, qint64> generators() { return generatorValues(db->taGraficInterface()); }
    // gen_id adds the difference, which moves each generator back to the saved value: a saved 120
    // against a current 125 runs gen_id(G, -5). A generator missing from now counts as 0.
    void resetGenerators(const QMap<QString, qint64>& values)
    {
        const QMap<QString, qint64> now = generators();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            column(QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(it.key()).arg(it.value() - now.value(it.key())));
    }

    // The cell editor open now (a closed one is hidden until it is deleted).
    static QLineEdit* cellEditor(QAbstractItemView* view)
    {
        // Only direct children of the viewport are searched, and the first visible one is
        // returned. A closed editor stays a hidden child until it is deleted, so it is skipped.
        for (QLineEdit* line : view->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (line->isVisible())
                return line;
        return nullptr;
    }
    // Types `text` into a cell with F2 and Enter, as a person does.
    void typeInto(QAbstractItemView* view, const QModelIndex& cell, const QString& text)
    {
        // The cell is scrolled into view and clicked before F2, so F2 goes to that cell.
        view->setFocus();
        view->scrollTo(cell);
        const QPoint at = view->visualRect(cell).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* line = cellEditor(view);
        // When F2 opens no editor, a double click is tried. If that also fails, the assertion ends
        // this helper, but not the calling test.
        if (!line) {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            line = cellEditor(view);
        }
        ASSERT_NE(line, nullptr) << "no cell editor opened";
        // selectAll makes the typed text replace the cell's old value, and Return commits it.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
    }
    void typeProperty(const char* view, PropertyList& list, const char* title, const QString& text)
    {
        // The row is found by its title, and a missing title fails with that title in the message.
        const int row = list.rowOf(QString::fromLatin1(title));
        ASSERT_GE(row, 0) << title;
        QTableView* grid = propertyView(view);
        typeInto(grid, grid->model()->index(row, PropertyList::ValueColumn), text);
    }
    void typeOperationCell(int row, int column, const QString& text)
    {
        // The cell comes from the operation list, and typeInto then finds its place on the grid.
        OperationsGrid* grid = editor->operationsGrid();
        typeInto(grid, model().operations().index(row, column), text);
    }

    void dragMarker(tSST& r, const QPoint& by)
    {
        // The move goes a quarter of the way first and then the whole way before the release, so
        // the marker gets motion in between and not just a jump to the end point.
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
        // Points are tried every 17 pixels from 40 pixels inside each edge, and each marker is
        // grown by 4 pixels on every side. On a 600x450 panel, x goes 40, 57, … up to 550. The
        // first uncovered point is returned, or a failure is recorded and (0,0) returned.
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
    StaffelView& stepView(int slot = 0) { return *editor->sequenceForm()->view(slot); }
    // A row's point is the centre of its bolt cell, in viewport coordinates.
    QPoint stepPoint(int row, int slot = 0)
    {
        return stepView(slot).visualRect(stepView(slot).model()->index(row, tStaffel::BoltColumn)).center();
    }
    // Four evenly spaced moves lead from row to row. From (10,20) to (10,100) the pointer passes
    // 40, 60 and 80 and reaches 100 before the release.
    void dragStep(int from, int to, int slot = 0)
    {
        QWidget* vp = stepView(slot).viewport();
        const QPoint a = stepPoint(from, slot), b = stepPoint(to, slot);
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(vp, a + (b - a) * i / 4);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
        QApplication::processEvents();
    }
    // The right button on a displayed row, then the item of the menu it opened.
    // A click on a step row selects its bolt.
    void selectStepRow(int row)
    {
        // The row is scrolled into view first, because visualRect gives no usable point for a row
        // that is not visible.
        stepView().scrollTo(stepView().model()->index(row, tStaffel::BoltColumn));
        QApplication::processEvents();
        QTest::mouseClick(stepView().viewport(), Qt::LeftButton, {}, stepPoint(row));
        QApplication::processEvents();
    }
    void chooseInRowMenu(int row, const char* item)
    {
        QWidget* vp = stepView().viewport();
        // The popup is read between press and release, because the press opens it.
        selectStepRow(row);
        QTest::mousePress(vp, Qt::RightButton, {}, stepPoint(row));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::mouseRelease(vp, Qt::RightButton, {}, stepPoint(row));
        ASSERT_NE(menu, nullptr) << "no menu";
        // The item is found by object name and must be visible and enabled, or the helper fails
        // with its name.
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }
    // The right button on a marker opens the marker menu: the item is chosen in it.
    QMenu* openMarkerMenu(tSST& r)
    {
        // As with the row menu, the popup is taken after the press and before the release. A null
        // menu is reported but returned, so the caller decides.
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
        // Rows are scanned in displayed order, so the first match is the topmost step of that
        // stage.
        for (int p = 0; p < left().rowCount(); ++p)
            if (left().record(left().recordAt(p)).stage == stage)
                return p;
        return -1;
    }
    // The displayed final-torque row of a bolt without pre-torque step; -1 when none.
    int finalRowWithoutPreTorque()
    {
        // findRecord below 0 means the bolt has no pre-torque step, so this returns the first
        // final-torque row whose bolt has none.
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
        // This gives -1 when every operation has no tool rows or more than one.
        OperationList& ops = model().operations();
        for (int row = 0; row < ops.count(); ++row)
            if (ops.row(row).toolCount() == 1)
                return row;
        return -1;
    }
    void focusOperation(int row)
    {
        // The click lands on the Name cell of that row, which makes it the focused operation.
        OperationsGrid* grid = editor->operationsGrid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(model().operations().index(row, OperationList::NameColumn)).center());
        QApplication::processEvents();
    }
    QString pictureFile()
    {
        // The picture is a plain 160x120 dark cyan image, saved as BMP in the fixture's own
        // directory; a failed save is reported but the path is still returned.
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = dirPath(QStringLiteral("neu.bmp"));
        EXPECT_TRUE(picture.save(path, "BMP"));
        return path;
    }
};

// Each parameter of the undo tests is one of these: name identifies it, and the functions act on
// the fixture.
struct ChangeCase
{
    const char* name;
    std::function<void(JobEditorUndo&)> prepare; // may be empty; a step of its own
    std::function<void(JobEditorUndo&)> change;
    QString undoText; // what the Undo command names ("Undo ..." begins so)
    // May be empty: rows written before the job is first opened (the job as stored).
    std::function<void(JobEditorUndo&)> stored = nullptr;
};

// The undo tests run once for each ChangeCase, each with a new fixture.
class JobEditorUndoChanges : public JobEditorUndo, public ::testing::WithParamInterface<ChangeCase>
{
};

// googletest prints a parameter through PrintTo, so a failing case shows its name and not its raw
// bytes.
inline void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// The expected text is built from the same translated pattern the editor uses, so it matches in
// any language.
inline QString undoOf(const QString& what) { return _("Undo %1").arg(what); }
