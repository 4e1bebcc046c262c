// Catalog undo in the sequences a planner runs: around the job editor, after "save changes",
// and with the keys pressed in another tab than the one the command ran in.
#include "CatalogUndoFixture.h"

namespace {

struct EditorEnd
{
    const char* name;
    const char* button; // how the planner leaves the job editor
};

inline void PrintTo(const EditorEnd& e, std::ostream* os)
{
    *os << e.name;
}

} // namespace

class CatalogUndoAcross : public CatalogUndoTest
{
protected:
    // Ctrl+Z / Ctrl+Y where the keyboard focus is, as a person presses them.
    void pressAtFocus(Qt::Key key)
    {
        activate();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &main();
        QTest::keyClick(target, key, Qt::ControlModifier);
        settle();
    }

    QStringList familyNames() const
    {
        QStringList names;
        QAbstractItemModel* list = families()->familyList()->view()->model();
        for (int row = 0; row < list->rowCount(); ++row)
            names << list->index(row, 0).data().toString();
        return names;
    }
};

class CatalogUndoAroundTheEditor : public CatalogUndoAcross, public ::testing::WithParamInterface<EditorEnd>
{
};

// The job editor commits before it opens: what was done before stays and cannot be undone;
// a command after the editor closed is undone alone, whether the job was saved or not.
TEST_P(CatalogUndoAroundTheEditor, ACommandAfterTheJobEditorIsUndoneAloneAndNothingBeforeIt)
{
    moveAbdeckplatteFirst();
    settle();
    TEditForm* editor = &m_app->editForm();
    const QString button = QString::fromLatin1(GetParam().button);
    QTimer::singleShot(0, editor, [editor, button] {
        QTest::mouseClick(editor->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    open(QStringLiteral("Abdeckplatte"));
    ASSERT_FALSE(editor->isVisible());
    settle();
    prompt.clear();
    const QMap<QString, QStringList> afterEditor = tables();
    const QStringList cardsAfterEditor = cards();
    ASSERT_EQ(cardsAfterEditor.first(), QStringLiteral("Abdeckplatte"));
    showEditMenu();
    EXPECT_FALSE(undoAction()->isEnabled());

    page->MoveCard(300, 0);
    settle();
    showEditMenu();
    ASSERT_TRUE(undoAction()->isEnabled());
    EXPECT_EQ(undoAction()->text(), QStringLiteral("Undo move of 'Pumpenträger PT-7'"));
    pressUndo();
    EXPECT_EQ(tables(), afterEditor);
    EXPECT_EQ(cards(), cardsAfterEditor);
    pressUndo(); // nothing before the editor
    EXPECT_EQ(tables(), afterEditor);
    pressRedo();
    EXPECT_EQ(cards().first(), QStringLiteral("Pumpenträger PT-7"));
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editor, CatalogUndoAroundTheEditor,
                         ::testing::Values(EditorEnd{"Cancelled", "btnCancel"}, EditorEnd{"Saved", "btnSave"}),
                         [](const ::testing::TestParamInfo<EditorEnd>& info) { return std::string(info.param.name); });

// "save changes" keeps what is saved: the command after it is undone and redone, and undo
// never goes behind the save.
TEST_F(CatalogUndoAcross, AfterSaveChangesTheNextCommandIsUndoneAndRedoneAndNothingBehindTheSave)
{
    moveAbdeckplatteFirst();
    settle();
    action("mnuSaveChanges")->trigger();
    settle();
    prompt.clear();
    const QMap<QString, QStringList> saved = tables();
    const QStringList savedCards = cards();

    answerNameDialog(QStringLiteral("Halter neu"));
    page->NewJobClick();
    settle();
    const QMap<QString, QStringList> made = tables();
    ASSERT_NE(made, saved);
    pressUndo();
    EXPECT_EQ(tables(), saved);
    EXPECT_EQ(cards(), savedCards);
    showEditMenu();
    EXPECT_FALSE(undoAction()->isEnabled());
    EXPECT_TRUE(redoAction()->isEnabled());
    pressUndo();
    EXPECT_EQ(tables(), saved);
    pressRedo();
    EXPECT_EQ(tables(), made);
    EXPECT_TRUE(cards().contains(QStringLiteral("Halter neu")));
    // Saved again, the history is empty; what is saved is the redone job.
    action("mnuSaveChanges")->trigger();
    settle();
    showEditMenu();
    EXPECT_FALSE(undoAction()->isEnabled());
    EXPECT_FALSE(redoAction()->isEnabled());
    // (The save stamp in IDENT is new.)
    QMap<QString, QStringList> stored = dumpDatabase(m_path);
    QMap<QString, QStringList> expected = made;
    stored.remove(QStringLiteral("IDENT"));
    expected.remove(QStringLiteral("IDENT"));
    EXPECT_EQ(stored, expected);
}

// Commands in both tabs, undone with the keys pressed in the other tab: each undo takes back
// the last command whichever tab shows, and each tab shows the rows as they are then.
TEST_F(CatalogUndoAcross, UndoInTheFamiliesTabTakesBackTheJobsTabsCommandAndTheFamilyRenameInOrder)
{
    const QMap<QString, QStringList> opened = tables();
    const QStringList openedCards = cards();
    showTab(0);
    ASSERT_TRUE(families()->familyList()->focusFamily(2));
    QCoreApplication::processEvents();
    const QStringList openedFamilies = familyNames();
    QTableView* list = families()->familyList()->view();
    list->setFocus();
    list->edit(list->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Getriebe neu"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    const QMap<QString, QStringList> renamed = tables();
    ASSERT_NE(renamed, opened);
    const QStringList renamedFamilies = familyNames();
    ASSERT_TRUE(renamedFamilies.contains(QStringLiteral("Getriebe neu")));

    showTab(1);
    moveAbdeckplatteFirst();
    settle();
    const QMap<QString, QStringList> moved = tables();
    const QStringList movedCards = cards();

    showTab(0);
    list->setFocus();
    pressAtFocus(Qt::Key_Z);
    EXPECT_EQ(tables(), renamed);
    EXPECT_EQ(familyNames(), renamedFamilies);
    showTab(1);
    EXPECT_EQ(cards(), openedCards);

    showTab(0);
    list->setFocus();
    pressAtFocus(Qt::Key_Z);
    EXPECT_EQ(tables(), opened);
    EXPECT_EQ(familyNames(), openedFamilies);

    view().setFocus();
    showTab(1);
    view().setFocus();
    pressAtFocus(Qt::Key_Y);
    pressAtFocus(Qt::Key_Y);
    EXPECT_EQ(tables(), moved);
    EXPECT_EQ(cards(), movedCards);
    showTab(0);
    EXPECT_EQ(familyNames(), renamedFamilies);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}
