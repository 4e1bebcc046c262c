// Leaving the job editor without saving: Esc first leaves the cell being edited; closing
// the editor (Esc, "cancel", the close box) asks before it throws changed work away, and
// closes at once when nothing was changed.
#include "JobEditorFixture.h"

#include "base/Translation.h"
#include "firebird/RowSet.h"
#include "jobeditor/ui/BoltList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>

class EditorClosing : public JobEditorTest
{
public:
    QString discard() const { return _("Discard the changes to this job?"); }
    QTableView* actionView() { return editor->findChild<QTableView*>(QStringLiteral("actionProperties")); }
    QString storedName(int bolt) { return rows(QStringLiteral("select NAME from BOLT where BOLT = ?"), {bolt}).value(0); }
    int actionsOf(int part)
    {
        return scalar(QStringLiteral("select count(*) from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?"), {part});
    }

    // Opens the cell's editor with F2 as a person does and answers it (nothing open: null).
    QLineEdit* startTyping(QTableView* view, int row, int column)
    {
        const QModelIndex cell = view->model()->index(row, column);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QTest::keyClick(view, Qt::Key_F2);
        return openEditor(view);
    }
    // The cell editor open now (a closed one is hidden until it is deleted).
    static QLineEdit* openEditor(QTableView* view)
    {
        for (QLineEdit* line : view->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (line->isVisible())
                return line;
        return nullptr;
    }
    // Types `text` into the cell and ends the entry with Enter.
    void type(QTableView* view, int row, int column, const QString& text)
    {
        QLineEdit* line = startTyping(view, row, column);
        ASSERT_NE(line, nullptr) << "no cell editor opened";
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents(); // the entry is taken once the key has been handled
    }
    void renameFirstBolt(const QString& name) { type(editor->boltList(), 0, 1, name); }
    int firstBolt() { return model().bolts().valueAt(0, QStringLiteral("BOLT")).toInt(); }
};

// The planner follows the editor's own advice after a refused entry: Esc. The work done
// before stays until the question is answered with Yes.
TEST_F(EditorClosing, EscLeavesTheCellFirstAndAsksBeforeDiscardingTheJob)
{
    const int part = jobByPicture("halter_links");
    const int actions = actionsOf(part);
    openJob(part);
    const int bolt = firstBolt();
    const QString name = storedName(bolt);
    renameFirstBolt(QStringLiteral("Deckel vorn"));
    ASSERT_EQ(model().record(bolt)->name, QStringLiteral("Deckel vorn"));

    // An action property with no step focused: refused, and the message says to press Esc.
    type(actionView(), 0, 1, QStringLiteral("oelen"));
    // The refusal is shown once the cell's editor has gone.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !prompt.texts().isEmpty(); }, 2000)) << "no refusal shown";
    EXPECT_EQ(prompt.lastText(), QStringLiteral("No focused action! Press 'ESC' button."));
    prompt.answerNo();
    QTest::keyClick(actionView(), Qt::Key_Escape);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo), QStringList{discard()});
    EXPECT_TRUE(editor->isVisible()) << "Esc closed the editor although No was answered";
    EXPECT_EQ(model().record(bolt)->name, QStringLiteral("Deckel vorn"));

    // Esc inside a cell being edited only leaves that cell, with its old value.
    prompt.clear();
    QLineEdit* line = startTyping(editor->boltList(), 1, 1);
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, QStringLiteral("xyz"));
    QTest::keyClick(line, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(openEditor(editor->boltList()), nullptr) << "the cell is still being edited";
    EXPECT_NE(model().bolts().valueAt(1, QStringLiteral("NAME")).toString(), QStringLiteral("xyz"));

    // Esc again, now outside any cell: the question, and Yes throws the work away.
    prompt.answerYes();
    QTest::keyClick(editor->boltList(), Qt::Key_Escape);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo), QStringList{discard()});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), 2);
    EXPECT_EQ(storedName(bolt), name);
    EXPECT_EQ(actionsOf(part), actions);
}

// Every way of closing without saving: with a change the question, No keeps the editor and
// the change, Yes rolls back; without a change the editor closes at once.
TEST_F(EditorClosing, EveryWayOfClosingAsksOnlyWhenSomethingChanged)
{
    const int part = jobByPicture("halter_rechts");
    struct Way
    {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"cancel", [this] { QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton); }},
        {"Esc", [this] { QTest::keyClick(editor.get(), Qt::Key_Escape); }},
        {"close box", [this] { editor->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        prompt.clear();
        openJob(part);
        way.close();
        EXPECT_FALSE(editor->isVisible()) << "nothing changed, yet the editor stayed";
        EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();

        openJob(part);
        const int bolt = firstBolt();
        const QString name = storedName(bolt);
        renameFirstBolt(QStringLiteral("Halter oben"));
        prompt.answerNo();
        way.close();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(storedName(bolt), QStringLiteral("Halter oben")) << "the change was rolled back";
        prompt.answerYes();
        way.close();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo), (QStringList{discard(), discard()}));
        EXPECT_EQ(storedName(bolt), name);
    }
}

// A change taken back by hand is no change; a new picture or a moved marker is one.
TEST_F(EditorClosing, OnlyWhatDiffersFromTheOpenedJobCountsAsAChange)
{
    const int part = jobByPicture("motorhalter");
    openJob(part);
    const QString name = storedName(firstBolt());
    renameFirstBolt(QStringLiteral("anders"));
    renameFirstBolt(name);
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::YesNo).isEmpty());

    openJob(part);
    tSST& r = recordAt(0);
    const QPoint c = marker(r).rect().center();
    QTest::mousePress(&marker(r), Qt::LeftButton, {}, c);
    QTest::mouseMove(&marker(r), c + QPoint(5, 0));
    QTest::mouseMove(&marker(r), c + QPoint(30, 20));
    QTest::mouseRelease(&marker(r), Qt::LeftButton, {}, c + QPoint(30, 20));
    prompt.answerNo();
    editor->reject();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo), QStringList{discard()});

    prompt.clear();
    prompt.answerYes();
    editor->reject();
    EXPECT_FALSE(editor->isVisible());

    openJob(part);
    const QString file = dirPath(QStringLiteral("neu.png"));
    QImage(80, 60, QImage::Format_RGB32).save(file);
    prompt.clear();
    prompt.answerOpenFile(file);
    editor->findChild<QPushButton*>(QStringLiteral("btnChangeImage"))->click();
    prompt.answerYes();
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNo), QStringList{discard()});
}
