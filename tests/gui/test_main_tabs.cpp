// The main window's tabs: a command that lays out something inside a tab paints the window
// once, in the pass after it, and nothing later; the tabs still lay themselves out when
// their size, their tabs or their pages' needs change.
#include "ToolsWindowFixture.h"

#include <QPaintEvent>
#include <QTabBar>

namespace {

// The paints of every widget of one window, with the event-loop pass each came in.
struct PaintPasses : QObject
{
    QWidget* window = nullptr;
    int pass = 0;
    QHash<QObject*, QList<int>> passes;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()
            && static_cast<QWidget*>(object)->window() == window)
            passes[object].append(pass);
        return false;
    }
};

} // namespace

class MainTabsTest : public ToolsWindowTest
{
protected:
    QTabWidget* tabs() { return main().findChild<QTabWidget*>(QStringLiteral("tabs")); }

    // Runs `command` and then eight passes of the event loop with `log` counting the paints.
    void paintsOf(PaintPasses& log, const std::function<void()>& command)
    {
        log.window = &main();
        qApp->installEventFilter(&log);
        command();
        for (log.pass = 0; log.pass < 8; ++log.pass)
            QCoreApplication::processEvents();
        qApp->removeEventFilter(&log);
    }
};

TEST_F(MainTabsTest, ACommandInsideATabPaintsTheWindowOnceInThePassAfterIt)
{
    showWindow();
    struct Case
    {
        const char* name;
        std::function<void()> command;
    };
    const std::vector<Case> cases = {
        {"switching to the Families tab", [this] { tabs()->setCurrentIndex(0); }},
        {"switching to the Tools tab", [this] { tabs()->setCurrentIndex(2); }},
        {"closing a tool type", [this] { types()->collapse(types()->indexOfType(3)); }},
        {"opening a tool type", [this] { types()->expand(types()->indexOfType(3)); }},
        {"opening another one", [this] { types()->expand(types()->indexOfType(4)); }},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        PaintPasses log;
        paintsOf(log, step.command);
        EXPECT_FALSE(log.passes.isEmpty()) << "nothing was painted";
        // The tabs, their page and (on the Tools tab) the tools window: painted in the first
        // pass only, if at all. (Some lists inside the pages are painted twice within that
        // pass or once more after it; that is theirs, not the tabs'.)
        QList<QObject*> whole = {tabs(), tabs()->tabBar(), tabs()->currentWidget()};
        if (tabs()->currentIndex() == 2)
            whole << tools;
        for (QObject* widget : whole) {
            const QList<int> passes = log.passes.value(widget);
            EXPECT_TRUE(passes.isEmpty() || passes == QList<int>{0})
                << widget->metaObject()->className() << " painted " << passes.size() << " times, the last in pass "
                << (passes.isEmpty() ? -1 : passes.last());
        }
        if (QString::fromLatin1(step.name).startsWith(QLatin1String("switching")))
            continue;
        EXPECT_FALSE(log.passes.contains(tabs()->tabBar())) << "the tab bar was painted again";
    }
}

TEST_F(MainTabsTest, TheTabsStillLayThemselvesOutWhenTheirSizeOrTheirTabsChange)
{
    showWindow();
    QWidget* page = tabs()->currentWidget();
    ASSERT_NE(page, nullptr);
    const auto pageFillsTheTabs = [&] {
        // The page takes the tabs' whole width and their height below the bar.
        const QPoint at = page->mapTo(tabs(), QPoint(0, 0));
        return at.x() == 0 && page->width() == tabs()->width() && at.y() == tabs()->tabBar()->height()
            && at.y() + page->height() == tabs()->height();
    };
    EXPECT_TRUE(pageFillsTheTabs());

    main().resize(1100, 760);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(pageFillsTheTabs()) << "after the window was made smaller";

    // A tab's text made much longer: the bar is laid out anew and shows it whole.
    const int barBefore = tabs()->tabBar()->tabRect(2).width();
    tabs()->setTabText(2, tabs()->tabText(2) + QStringLiteral(" und ein deutlich längerer Titel"));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(tabs()->tabBar()->tabRect(2).width(), barBefore + 50);
    EXPECT_GE(tabs()->tabBar()->width(), tabs()->tabBar()->tabRect(2).right());
    EXPECT_TRUE(pageFillsTheTabs());

    // A page that needs more room than the window gives: the window's least size follows.
    const QSize leastBefore = main().minimumSizeHint();
    page->setMinimumWidth(2000);
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    EXPECT_GE(main().minimumSizeHint().width(), 2000) << "least size was " << leastBefore.width();
    page->setMinimumWidth(0);
}
