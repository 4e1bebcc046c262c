// The job editor's keys: Delete removes the bolt the list and the picture show selected,
// after asking, and never from inside a cell being edited; Ctrl+S saves exactly as a
// click on "save" does, with the cell being edited taken first.
#include "JobEditorFixture.h"

#include "base/Translation.h"
#include "firebird/RowSet.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/OperationsGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>

class EditorKeys : public JobEditorTest
{
public:
    BoltList& list() { return *editor->boltList(); }
    RowSet& bolts() { return model().bolts(); }
    int boltAtRow(int row) { return bolts().valueAt(row, QStringLiteral("BOLT")).toInt(); }
    QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QString storedName(int bolt) { return rows(QStringLiteral("select NAME from BOLT where BOLT = ?"), {bolt}).value(0); }
    QString question(int bolt) { return _("Delete task %1?").arg(model().record(bolt)->name); }

    void openActive(int part)
    {
        openJob(part);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    void clickListRow(int row)
    {
        const QRect cell = list().visualRect(list().model()->index(row, 1));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, cell.center());
    }
    void clickMarkerOf(int bolt)
    {
        MarkerControl& m = marker(*model().record(bolt));
        QTest::mouseClick(&m, Qt::LeftButton, {}, m.rect().center());
    }
    // The key as a person presses it: to the widget that has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }
    // Opens the cell's editor with F2 (the cell is clicked first) and answers it.
    QLineEdit* startTyping(QTableView* view, int row, int column)
    {
        const QModelIndex cell = view->model()->index(row, column);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QTest::keyClick(view, Qt::Key_F2);
        for (QLineEdit* line : view->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (line->isVisible())
                return line;
        return nullptr;
    }
};

// The editor's keys and the buttons that name them.
TEST_F(EditorKeys, TheKeysAreNamedOnTheirButtons)
{
    struct Case { const char* button; const char* key; };
    for (const Case c : {Case{"btnSave", "Ctrl+S"}, Case{"btnDeleteTask", "Del"}}) {
        SCOPED_TRACE(c.button);
        const QKeySequence key(QString::fromLatin1(c.key));
        bool bound = false;
        for (const QAction* action : editor->actions())
            bound = bound || action->shortcut() == key;
        EXPECT_TRUE(bound) << "no command of the window has the key";
        EXPECT_TRUE(button(c.button)->toolTip().contains(key.toString(QKeySequence::NativeText)))
            << button(c.button)->toolTip().toStdString();
    }
}

// Delete asks about the bolt selected however it was selected (a list row, a marker
// clicked afterwards); No keeps it, Yes deletes it and the next bolt is selected.
TEST_F(EditorKeys, DeleteAsksAndRemovesTheSelectedBolt)
{
    const int part = jobByPicture("getriebedeckel"); // six bolts
    struct Case
    {
        const char* how;
        int listRow;     // the row clicked in the list first
        int markerRow;   // then the marker of this row's bolt clicked, -1: none
    };
    for (const Case c : {Case{"list row", 4, -1}, Case{"marker after a list row", 0, 3}}) {
        SCOPED_TRACE(c.how);
        openActive(part);
        ASSERT_EQ(bolts().rowCount(), 6);
        clickListRow(c.listRow);
        const int selected = boltAtRow(c.markerRow >= 0 ? c.markerRow : c.listRow);
        if (c.markerRow >= 0)
            clickMarkerOf(selected);
        ASSERT_EQ(model().selectedBolt(), selected);
        list().setFocus();

        prompt.answerNo();
        press(Qt::Key_Delete);
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo), QStringList{question(selected)});
        EXPECT_NE(model().record(selected), nullptr) << "No deleted the bolt";
        EXPECT_EQ(bolts().rowCount(), 6);

        prompt.clear();
        prompt.answerYes();
        press(Qt::Key_Delete);
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo).size(), 1);
        EXPECT_EQ(model().record(selected), nullptr) << "the selected bolt is still there";
        EXPECT_EQ(bolts().rowCount(), 5);
        EXPECT_TRUE(storedName(selected).isEmpty()) << "the bolt's row is still stored";
        EXPECT_NE(model().selectedBolt(), 0) << "no bolt is selected after the deletion";
        editor->done(2);
        prompt.clear();
    }
}

// Delete inside a cell being edited deletes a character of the text, in the operations
// grid it deletes nothing: no question, no bolt gone. Back in the list the same key asks.
TEST_F(EditorKeys, DeleteDoesNotReachTheBoltFromACellOrTheOperationsGrid)
{
    const int part = jobByPicture("getriebedeckel");
    openActive(part);
    clickListRow(2);
    const int selected = boltAtRow(2);

    QLineEdit* line = startTyping(&list(), 2, 1);
    ASSERT_NE(line, nullptr) << "no cell editor opened";
    line->setText(QStringLiteral("abc"));
    line->setCursorPosition(0);
    press(Qt::Key_Delete);
    EXPECT_EQ(line->text(), QStringLiteral("bc")) << "the key did not reach the cell";
    QTest::keyClick(line, Qt::Key_Escape);
    QApplication::processEvents();

    editor->operationsGrid()->setFocus();
    press(Qt::Key_Delete);

    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(model().record(selected), nullptr);
    EXPECT_EQ(bolts().rowCount(), 6);

    list().setFocus();
    prompt.answerYes();
    press(Qt::Key_Delete);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo).size(), 1);
    EXPECT_EQ(model().record(selected), nullptr);
}

// A bolt's new name typed without Enter: Ctrl+S in the cell saves it and closes the editor,
// as a click on "save" does.
TEST_F(EditorKeys, CtrlSSavesTheCellBeingEditedAsTheSaveButtonDoes)
{
    const int part = jobByPicture("pumpenflansch");
    struct Case
    {
        const char* how;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"Ctrl+S", [this] { press(Qt::Key_S, Qt::ControlModifier); }},
        {"save button", [this] { QTest::mouseClick(button("btnSave"), Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        openActive(part);
        const int bolt = boltAtRow(0);
        const QString name = QStringLiteral("K %1").arg(QString::fromLatin1(c.how).left(4));
        QLineEdit* line = startTyping(&list(), 0, 1);
        ASSERT_NE(line, nullptr) << "no cell editor opened";
        line->selectAll();
        QTest::keyClicks(line, name);
        c.save();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), 1);
        EXPECT_EQ(storedName(bolt), name);
        EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    }
}
