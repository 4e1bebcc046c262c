// The operations grid as a planner types into it: Tab goes from cell to cell and row to
// row inside the grid, and names that differ only in letter case stay apart in the name
// list that the stage rows offer.
#include "JobEditorFixture.h"

#include "base/Translation.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/OperationsGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

class OperationsGridTest : public JobEditorTest
{
public:
    OperationsGrid& grid() { return *editor->operationsGrid(); }
    OperationList& ops() { return model().operations(); }
    QLineEdit* taskPrefix() { return editor->findChild<QLineEdit*>(QStringLiteral("taskPrefix")); }

    void showActive()
    {
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    // Starts editing an operation cell with a double click, as a person does.
    void editCell(int row, int column)
    {
        const QModelIndex cell = ops().index(row, column);
        grid().scrollTo(cell);
        const QPoint at = grid().visualRect(cell).center();
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, at);
    }
    // The cell editor open now (a closed one is hidden until it is deleted).
    QLineEdit* cellEditor()
    {
        for (QLineEdit* line : grid().viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (line->isVisible())
                return line;
        return nullptr;
    }
    // Keys go where the keyboard focus is, as they do for a person.
    void keys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }

    // Renames operation `row` by typing into its name cell.
    void rename(int row, const QString& name)
    {
        editCell(row, OperationList::NameColumn);
        QLineEdit* line = cellEditor();
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, name);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
    }
};

// Typing values with Tab between them fills the row and goes on in the next row; nothing
// leaves the grid (the typed values once went into "Task prefix", and the next bolts were
// named after them).
TEST_F(OperationsGridTest, TabMovesFromCellToCellAndOnToTheNextRow)
{
    openJob(jobByPicture("flansch_dn50")); // two operations
    showActive();
    ASSERT_EQ(ops().count(), 2);
    editCell(0, OperationList::TMinColumn);
    const double values[] = {21, 22, 23, 31, 32, 33};
    const int columns[] = {OperationList::TMinColumn, OperationList::TColumn, OperationList::TMaxColumn,
                           OperationList::AMinColumn, OperationList::AColumn, OperationList::AMaxColumn};
    for (double v : values) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && grid().viewport()->isAncestorOf(focus)) << "no cell being edited before " << v;
        QTest::keySequence(focus, QKeySequence::SelectAll);
        keys(QString::number(v));
        key(Qt::Key_Tab);
        QApplication::processEvents();
    }
    const OperationRow& first = ops().row(0);
    const double entered[] = {first.tMin, first.t, first.tMax, first.aMin, first.a, first.aMax};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(entered[i], values[i]) << "column " << columns[i];
    // From the last value the check box, then the next row's name.
    EXPECT_EQ(grid().currentIndex(), ops().index(0, OperationList::CheckColumn));
    EXPECT_TRUE(grid().isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &grid());
    key(Qt::Key_Tab);
    EXPECT_EQ(grid().currentIndex(), ops().index(1, OperationList::NameColumn));
    key(Qt::Key_Tab);
    EXPECT_EQ(grid().currentIndex(), ops().index(1, OperationList::TMinColumn));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grid().currentIndex(), ops().index(0, OperationList::CheckColumn)) << "Shift+Tab goes back a row";
    EXPECT_EQ(taskPrefix()->text(), QStringLiteral("S")) << "typed values reached the task prefix";

    // The next bolt is still named after the prefix.
    QTest::mouseDClick(&panel(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(model().boltMarkers().rbegin()->second->name.left(1), QStringLiteral("S"));
}

// Two names that differ only in letter case: renaming one, choosing either in a stage row,
// deleting one - the name list holds exactly the grid's names and each choice its operation.
TEST_F(OperationsGridTest, NamesDifferingOnlyInCaseStayInStepWithTheGrid)
{
    openJob(jobByPicture("halter_links")); // "M8 Endanzug" in every final-torque step
    ASSERT_EQ(ops().count(), 1);
    const QString first = ops().row(0).name;
    editor->findChild<QPushButton*>(QStringLiteral("btnNewOperation"))->click();
    ASSERT_EQ(ops().count(), 2);
    rename(1, first.toLower());
    ASSERT_EQ(ops().row(1).name, first.toLower()) << "a name differing in case is allowed";
    rename(1, QStringLiteral("M8 Sonder"));
    const auto gridNames = [this] {
        QStringList names;
        for (int row = 0; row < ops().count(); ++row)
            names << ops().row(row).name;
        return names;
    };
    EXPECT_EQ(model().operationNames(), gridNames());

    // Choose each offered name for the focused bolt's final torque.
    BoltList* list = editor->boltList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
    const int bolt = model().bolts().valueAt(0, QStringLiteral("BOLT")).toInt();
    auto* tasks = editor->findChild<QTableView*>(QStringLiteral("taskProperties"));
    const QModelIndex finalRow = tasks->model()->index(model().taskRows().operation[1], 1);
    for (const Qt::Key pick : {Qt::Key_Home, Qt::Key_End}) {
        QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, tasks->visualRect(finalRow).center());
        QTest::mouseDClick(tasks->viewport(), Qt::LeftButton, {}, tasks->visualRect(finalRow).center());
        QComboBox* combo = nullptr;
        for (QComboBox* open : tasks->viewport()->findChildren<QComboBox*>(QStringLiteral("choiceEditor")))
            combo = open->isVisible() ? open : combo; // a closed one waits hidden for its deletion
        ASSERT_NE(combo, nullptr);
        const QString chosen = combo->itemText(pick == Qt::Key_Home ? 0 : combo->count() - 1);
        QTest::keyClick(combo, pick);
        QApplication::processEvents();
        const int row = gridNames().indexOf(chosen);
        ASSERT_GE(row, 0) << "the list offers " << chosen.toStdString() << ", which no operation has";
        EXPECT_EQ(left().record(left().findRecord(bolt, 0)).operation, ops().row(row).number) << chosen.toStdString();
    }

    // Deleting the operation whose name differs only in case keeps the other's entry.
    rename(1, first.toUpper() == first ? first.toLower() : first.toUpper());
    prompt.answerOk();
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(ops().index(1, OperationList::NameColumn)).center());
    editor->findChild<QPushButton*>(QStringLiteral("btnDeleteOperation"))->click();
    ASSERT_EQ(ops().count(), 1);
    EXPECT_EQ(model().operationNames(), QStringList{first});
}

// "delete operation" on the only tool row of an operation the steps use, answered with
// Cancel: the operation, its row, its name and its steps stay; answered with OK it goes.
TEST_F(OperationsGridTest, ACancelledDeletionOfTheLastToolRowChangesNothing)
{
    openJob(jobByPicture("lagerbock")); // "M12 Vorzug" has no rework row
    const int row = int(model().operationNames().indexOf(QStringLiteral("M12 Vorzug")));
    ASSERT_GE(row, 0);
    ASSERT_EQ(ops().row(row).name, QStringLiteral("M12 Vorzug"));
    ASSERT_EQ(ops().row(row).toolCount(), 1);
    const int count = ops().count();
    const int number = ops().row(row).number;
    const QStringList names = model().operationNames();
    const auto usingIt = [this, number] {
        int n = 0;
        for (const SequenceStep& step : left().records())
            n += step.operation == number ? 1 : 0;
        return n;
    };
    const int steps = usingIt();
    ASSERT_GT(steps, 0);
    const auto stored = [this, number] {
        return scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 = ?"), {number});
    };
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(ops().index(row, OperationList::NameColumn)).center());
    QPushButton* remove = editor->findChild<QPushButton*>(QStringLiteral("btnDeleteOperation"));

    prompt.answerCancel();
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel), QStringList{_("delete tool and operation?")});
    ASSERT_EQ(ops().count(), count);
    EXPECT_EQ(ops().row(row).number, number);
    EXPECT_EQ(ops().row(row).toolCount(), 1);
    EXPECT_EQ(model().operationNames(), names);
    EXPECT_EQ(usingIt(), steps);
    EXPECT_EQ(stored(), 1);

    prompt.answerOk();
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(ops().count(), count - 1);
    EXPECT_FALSE(model().operationNames().contains(QStringLiteral("M12 Vorzug")));
    EXPECT_EQ(usingIt(), 0);
    EXPECT_EQ(stored(), 0);
}
