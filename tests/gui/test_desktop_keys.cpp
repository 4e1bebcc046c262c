// The keyboard on the editor's tabs: Tab walks through a tab in reading order and leaves
// every grid at its end; "+" in a grid adds a row and opens it for the entry; an entry a
// rule refuses stays in its cell for correction.
#include "EditorTestFixture.h"

#include <algorithm>

#include "catalog/ui/FamiliesPage.h"
#include "catalog/ui/FamilyListView.h"

#include <QAbstractItemView>
#include <QSet>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

class DesktopKeysTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        start();
        openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
        ASSERT_TRUE(db().isConnected());
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        prompt.clear();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = main().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The named widget the focus is in (the focused widget or the nearest named one above it).
    static QString focusName()
    {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                return w->objectName();
        return QString();
    }

    // The cell editor open in `view`, if any.
    static QLineEdit* cellEditor(QAbstractItemView* view)
    {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor && view->viewport()->isAncestorOf(editor) ? editor : nullptr;
    }
};

// Tab from the family list goes through the Families tab column by column, each from top
// to bottom, and comes back round: no grid keeps it.
TEST_F(DesktopKeysTest, TabWalksTheFamiliesTabInReadingOrderAndLeavesEveryGrid)
{
    auto* families = child<QTableView>("familyList");
    ASSERT_NE(families, nullptr);
    families->setFocus(Qt::TabFocusReason);
    families->setCurrentIndex(families->model()->index(0, 0));
    ASSERT_EQ(focusName(), QStringLiteral("familyList"));

    QStringList visited{focusName()};
    for (int press = 0; press < 300; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString now = focusName();
        if (now != visited.last())
            visited << now;
        if (now == QLatin1String("familyList") && visited.size() > 2)
            break;
    }
    ASSERT_EQ(visited.last(), QStringLiteral("familyList")) << "Tab did not come round:\n"
                                                            << visited.join('\n').toStdString();
    const QStringList order{QStringLiteral("familyList"),       QStringLiteral("modelGrid"),
                            QStringLiteral("familyContent"),
                            QStringLiteral("btnBarcodeHints"),  QStringLiteral("barcodeTestCode"),
                            QStringLiteral("catalogList"),      QStringLiteral("btnAddToFamily")};
    int at = -1;
    for (const QString& name : order) {
        const int found = visited.indexOf(name, at + 1);
        EXPECT_GT(found, at) << name.toStdString() << " out of order in:\n" << visited.join('\n').toStdString();
        at = std::max(at, found);
    }
    // Each widget once in a round: a grid that kept the focus would show up again and again.
    QStringList round = visited.mid(0, visited.size() - 1);
    round.removeDuplicates();
    EXPECT_EQ(round.size(), visited.size() - 1) << visited.join('\n').toStdString();

    // Shift+Tab from the family list's first cell goes back out of it too.
    families->setFocus(Qt::TabFocusReason);
    families->setCurrentIndex(families->model()->index(0, 0));
    QTest::keyClick(families, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(focusName(), QStringLiteral("familyList"));
}

// "+" in a grid of the Families tab adds a row and opens its name for the entry.
TEST_F(DesktopKeysTest, PlusInAGridAddsARowAndStartsEditingIt)
{
    auto* page = main().findChild<FamiliesPage*>(QStringLiteral("tabFamilies"));
    ASSERT_NE(page, nullptr);
    for (const char* name : {"familyList", "modelGrid"}) {
        auto* view = child<QTableView>(name);
        ASSERT_NE(view, nullptr);
        const int rows = view->model()->rowCount();
        view->setFocus();
        if (!view->currentIndex().isValid())
            view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Plus);
        settle();
        EXPECT_EQ(view->model()->rowCount(), rows + 1) << name;
        QLineEdit* editor = cellEditor(view);
        ASSERT_NE(editor, nullptr) << name << " is not being edited";
        QTest::keyClicks(editor, QStringLiteral("Neu"));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        bool found = false;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            found = found || view->model()->index(row, view->currentIndex().column()).data().toString().contains(QStringLiteral("Neu"));
        EXPECT_TRUE(found) << name;
    }
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

// A name with a character the stations' code page lacks is refused: the message, then the
// cell open again with the text as typed; mended, it is taken.
TEST_F(DesktopKeysTest, ARefusedEntryStaysInItsCellForCorrection)
{
    auto* models = child<QTableView>("modelGrid");
    ASSERT_NE(models, nullptr);
    ASSERT_GT(models->model()->rowCount(), 0);
    const QModelIndex first = models->model()->index(0, 0);
    const QString stored = first.data().toString();
    models->setFocus();
    models->setCurrentIndex(first);
    QTest::keyClick(models, Qt::Key_F2);
    QLineEdit* editor = cellEditor(models);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Modell "));
    editor->insert(QStringLiteral("\u03A9")); // not a key of the test's keyboard
    QTest::keyClicks(editor, QStringLiteral(" 7"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(models->model()->index(0, 0).data().toString(), stored) << "nothing refused is stored";
    editor = cellEditor(models);
    ASSERT_NE(editor, nullptr) << "the cell is not open again";
    EXPECT_EQ(editor->text(), QStringLiteral("Modell \u03A9 7"));
    EXPECT_EQ(models->currentIndex().row(), 0);

    // mended: the Omega goes, the rest stays as typed
    editor->setCursorPosition(8);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    EXPECT_EQ(cellEditor(models), nullptr);
    QStringList names;
    for (int row = 0; row < models->model()->rowCount(); ++row)
        names << models->model()->index(row, 0).data().toString().trimmed();
    EXPECT_TRUE(names.contains(QStringLiteral("Modell 7"))) << names.join('\n').toStdString();
}

// Tab on the Tools tab goes down the tool types' lists in the order they are shown, then to
// the panel on the right and the parameters below, and comes back round: the lists made
// when the tab is filled do not come after everything else.
TEST_F(DesktopKeysTest, TabWalksTheToolsTabInReadingOrderAndLeavesEveryGrid)
{
    auto* tabs = child<QTabWidget>("tabs");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(2);
    settle();
    // the shown tool lists, top to bottom
    QList<QWidget*> lists;
    for (QWidget* view : main().findChildren<QWidget*>(QStringLiteral("AllView")))
        if (view->isVisible())
            lists << view;
    ASSERT_GE(lists.size(), 2) << "the demo shows tools of at least two types";
    std::sort(lists.begin(), lists.end(), [](QWidget* a, QWidget* b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    QWidget* start = lists.first();
    start->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), start);

    // the widgets the focus stops in, each grid once
    QList<QWidget*> visited{start};
    QStringList names{focusName()};
    for (int press = 0; press < 400; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        while (now && !now->objectName().isEmpty() && now->objectName().startsWith(QLatin1String("qt_")))
            now = now->parentWidget();
        if (now != visited.last()) {
            visited << now;
            names << focusName();
        }
        if (now == start && visited.size() > 1)
            break;
    }
    ASSERT_EQ(visited.last(), start) << "Tab did not come round:\n" << names.join('\n').toStdString();
    // every list in the order shown, then the overview, then the parameters
    int at = -1;
    for (QWidget* list : std::as_const(lists)) {
        const int found = visited.indexOf(list, at + 1);
        EXPECT_GT(found, at) << "a tool list out of order in:\n" << names.join('\n').toStdString();
        at = std::max(at, found);
    }
    for (const char* name : {"tvTighten", "ParamsView"}) {
        if (!main().findChild<QWidget*>(QString::fromLatin1(name))->isVisible())
            continue; // the parameters show in the expert level only
        const int found = names.indexOf(QString::fromLatin1(name), at + 1);
        EXPECT_GT(found, at) << name << " out of order in:\n" << names.join('\n').toStdString();
        at = std::max(at, found);
    }
    QList<QWidget*> round = visited.mid(0, visited.size() - 1);
    EXPECT_EQ(QSet<QWidget*>(round.begin(), round.end()).size(), round.size()) << names.join('\n').toStdString();
}
