#include "CatalogUndoFixture.h"

#include "catalog/ui/CopyGroupModel.h"
#include "catalog/ui/TCopyGroupForm.h"

#include <QLineEdit>

// A redone command gives its new rows the numbers the first run gave them, so that the
// commands recorded after it, which name those rows by number, find them again.
class CatalogRedoNumbersTest : public CatalogUndoTest
{
public:
    FamilyListView& familyList() const { return *families()->familyList(); }

    void focusFamily(int generic)
    {
        showTab(0);
        ASSERT_TRUE(familyList().focusFamily(generic));
        QCoreApplication::processEvents();
    }

    void focusContent(const QString& name)
    {
        FamilyContentModel* content = families()->contentModel();
        for (int row = 0; row < content->rowCount(); ++row)
            if (content->index(row, 1).data().toString() == name) {
                families()->contentView()->setCurrentIndex(content->index(row, 0));
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << "no content row " << name.toStdString();
    }

    // Types `text` into the focused row's cell of a grid and ends the edit with Enter.
    void typeIntoFocusedRow(QTableView* view, int column, const QString& text)
    {
        view->setFocus();
        const QModelIndex index = view->model()->index(view->currentIndex().row(), column);
        ASSERT_TRUE(index.isValid());
        view->setCurrentIndex(index);
        view->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Leaves the name editor a command opened on its new row.
    static void leaveEditor()
    {
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }

    void renameCard(const QString& name, const QString& to)
    {
        showTab(1);
        focus(name);
        page->propertyNameEdited(to);
    }

    void clickCopy() { QTest::mouseClick(main().findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton); }

    // Copies the focused group with the copy dialog: every member listed, the first job
    // among them ("Halter links" in "Achsmodul AM-200") copied as `memberCopy`.
    void copyGroup(const QString& name, const QString& memberCopy)
    {
        answerNameDialog(name);
        TCopyGroupForm* form = &m_app->copyGroupForm();
        whenShown(form, [this, form, memberCopy] {
            CopyGroupModel* rows = form->model();
            answerNameDialog(memberCopy);
            EXPECT_TRUE(rows->setData(rows->index(1, CopyGroupModel::Copy), Qt::Checked, Qt::CheckStateRole));
            QTest::mouseClick(form->createButton(), Qt::LeftButton);
        });
        clickCopy();
    }

    using CatalogUndoTest::answerNameDialog;
    using CatalogUndoTest::families;
    using CatalogUndoTest::focus;
    using CatalogUndoTest::open;
    using CatalogUndoTest::page;
    using CatalogUndoTest::settle;
    using CatalogUndoTest::showTab;
};

namespace {

struct RedoCase
{
    const char* name;
    std::function<void(CatalogRedoNumbersTest&)> prepare; // may be empty
    std::function<void(CatalogRedoNumbersTest&)> command; // makes rows with new numbers
    std::function<void(CatalogRedoNumbersTest&)> change;  // names one of them by its number
};

inline void PrintTo(const RedoCase& c, std::ostream* os)
{
    *os << c.name;
}

const RedoCase redoCases[] = {
    {"NewJob", nullptr,
     [](CatalogRedoNumbersTest& t) {
         t.answerNameDialog(QStringLiteral("Halter neu"));
         t.page->NewJobClick();
     },
     [](CatalogRedoNumbersTest& t) { t.renameCard(QStringLiteral("Halter neu"), QStringLiteral("Halter umbenannt")); }},
    {"NewGroup", nullptr,
     [](CatalogRedoNumbersTest& t) {
         t.answerNameDialog(QStringLiteral("Gruppe neu"));
         t.page->AddNewGroupClick();
     },
     [](CatalogRedoNumbersTest& t) { t.renameCard(QStringLiteral("Gruppe neu"), QStringLiteral("Gruppe umbenannt")); }},
    {"CopyJob", [](CatalogRedoNumbersTest& t) { t.focus(QStringLiteral("Abdeckplatte")); },
     [](CatalogRedoNumbersTest& t) {
         t.answerNameDialog(QStringLiteral("Abdeckplatte 2"));
         t.clickCopy();
     },
     [](CatalogRedoNumbersTest& t) { t.renameCard(QStringLiteral("Abdeckplatte 2"), QStringLiteral("Deckel 2")); }},
    {"CopyGroupWithACopiedMember", [](CatalogRedoNumbersTest& t) { t.focus(QStringLiteral("Achsmodul AM-200")); },
     [](CatalogRedoNumbersTest& t) { t.copyGroup(QStringLiteral("AM-300"), QStringLiteral("Halter links neu")); },
     [](CatalogRedoNumbersTest& t) {
         t.open(QStringLiteral("AM-300"));
         t.renameCard(QStringLiteral("Halter links neu"), QStringLiteral("Halter links 3"));
     }},
    {"NewFamily", [](CatalogRedoNumbersTest& t) { t.showTab(0); },
     [](CatalogRedoNumbersTest& t) { t.familyList().NewFamily(); },
     [](CatalogRedoNumbersTest& t) {
         t.typeIntoFocusedRow(t.familyList().view(), 0, QStringLiteral("Familie umbenannt"));
     }},
    {"CopyFamily", [](CatalogRedoNumbersTest& t) { t.focusFamily(1); },
     [](CatalogRedoNumbersTest& t) { t.familyList().CopyFamilyWithName(); },
     [](CatalogRedoNumbersTest& t) {
         t.typeIntoFocusedRow(t.familyList().view(), 0, QStringLiteral("Kopie umbenannt"));
     }},
    {"NewModel", [](CatalogRedoNumbersTest& t) { t.focusFamily(1); },
     [](CatalogRedoNumbersTest& t) {
         t.families()->modelGrid()->NewModel();
         t.leaveEditor();
     },
     [](CatalogRedoNumbersTest& t) {
         t.typeIntoFocusedRow(t.families()->modelGrid()->view(), 1, QStringLiteral("AM9??????"));
     }},
    {"NewBarcodeMask",
     [](CatalogRedoNumbersTest& t) {
         t.focusFamily(1);
         t.focusContent(QStringLiteral("Abdeckplatte"));
     },
     [](CatalogRedoNumbersTest& t) {
         t.families()->barcodeGrid()->AddBarcode();
         t.leaveEditor();
     },
     [](CatalogRedoNumbersTest& t) {
         t.typeIntoFocusedRow(t.families()->barcodeGrid()->view(), 0, QStringLiteral("ADP-99__"));
     }},
};

class CatalogRedoNumbers : public CatalogRedoNumbersTest, public ::testing::WithParamInterface<RedoCase>
{
};

} // namespace

TEST_P(CatalogRedoNumbers, ACommandAndAChangeOfWhatItMadeAreRedoneOntoTheSameRows)
{
    const RedoCase& c = GetParam();
    if (c.prepare)
        c.prepare(*this);
    settle();
    const QMap<QString, QStringList> before = tables();

    c.command(*this);
    settle();
    prompt.clear();
    const QMap<QString, QStringList> done = tables();
    ASSERT_NE(done, before) << "the command changed nothing";
    c.change(*this);
    settle();
    prompt.clear();
    const QMap<QString, QStringList> changed = tables();
    ASSERT_NE(changed, done) << "the change changed nothing";
    ASSERT_EQ(db().history().undoCount(), 2);
    const QMap<QString, qint64> generatorsDone = generators();

    pressUndo();
    EXPECT_EQ(tables(), done);
    pressUndo();
    EXPECT_EQ(tables(), before);
    // The planner looks at another family before redoing: the redo acts where the command did.
    const int focusedFamily = familyList().currentFamily();
    ASSERT_TRUE(familyList().focusFamily(focusedFamily == 2 ? 1 : 2));
    QCoreApplication::processEvents();
    pressRedo();
    EXPECT_EQ(tables(), done);
    pressRedo();
    EXPECT_EQ(tables(), changed);
    EXPECT_EQ(db().history().undoCount(), 2);
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    // A generator never stands lower than it did: no number is handed out twice.
    const QMap<QString, qint64> generatorsRedone = generators();
    for (auto it = generatorsDone.cbegin(); it != generatorsDone.cend(); ++it)
        EXPECT_GE(generatorsRedone.value(it.key()), it.value()) << it.key().toStdString();

    // Undone again, every row goes; redone once more, the same rows come back.
    pressUndo();
    pressUndo();
    EXPECT_EQ(tables(), before);
    pressRedo();
    pressRedo();
    EXPECT_EQ(tables(), changed);
}

INSTANTIATE_TEST_SUITE_P(Catalog, CatalogRedoNumbers, ::testing::ValuesIn(redoCases),
                         [](const ::testing::TestParamInfo<RedoCase>& info) { return std::string(info.param.name); });

// A number the redo would take back is held meanwhile by a row another connection wrote:
// the redo does not take it, says why, and leaves the database as it was before the redo.
TEST_F(CatalogRedoNumbersTest, ARedoDoesNotTakeANumberAnotherRowHoldsMeanwhile)
{
    focus(QStringLiteral("Abdeckplatte"));
    answerNameDialog(QStringLiteral("Abdeckplatte 2"));
    clickCopy();
    settle();
    const int copy = scalar(QStringLiteral("select PART from PART where SHORT = 'Abdeckplatte 2'"));
    ASSERT_GT(copy, 0);
    pressUndo();
    const QMap<QString, QStringList> undone = tables();
    const QMap<QString, qint64> generatorsUndone = generators();

    {
        FbConnection other;
        other.setDatabaseName(m_path);
        other.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        other.open();
        FbTransaction& tr = other.defaultTransaction();
        tr.start();
        FbStatement insert(tr, QStringLiteral("insert into PART (PART, SHORT, NODE) values (?, ?, 1)"));
        insert.setInt(0, copy);
        insert.setText(1, QStringLiteral("von anderswo"));
        insert.execute();
        tr.commit();
        other.close();
    }

    prompt.clear();
    pressRedo();
    EXPECT_FALSE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty());
    prompt.clear();
    // The main transaction sees the database as before the redo (the other connection's row
    // is not in its snapshot).
    EXPECT_EQ(tables(), undone);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART where SHORT = 'Abdeckplatte 2'")), 0);
    showEditMenu();
    EXPECT_FALSE(redoAction()->isEnabled());
    const QMap<QString, qint64> generatorsAfter = generators();
    for (auto it = generatorsUndone.cbegin(); it != generatorsUndone.cend(); ++it)
        EXPECT_GE(generatorsAfter.value(it.key()), it.value()) << it.key().toStdString();
}
