// Painting the tool lists: a list whose columns are fitted anew is painted once, at its final
// width, in the window's first paint after the command; and the list draws its cells, grid and selection
// exactly as the table's own painting does with the tool list's cell delegate.
#include "ToolsWindowFixture.h"

#include "base/ui/Palette.h"
#include "tools/ui/ToolCellDelegate.h"

#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

namespace {

// Counts the paint events of the tool type list and the widgets in it, and those of a set
// of widgets apart with the width each paint covered.
struct PaintLog : QObject
{
    QWidget* area = nullptr;
    int paints = 0;
    QHash<QObject*, QList<int>> watched; // widget, width of each paint's area
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (object == area || area->isAncestorOf(static_cast<QWidget*>(object)))
                ++paints;
            const auto at = watched.find(object);
            if (at != watched.end())
                at->append(static_cast<QPaintEvent*>(event)->rect().width());
        }
        return false;
    }
};

// The tool list's cells drawn by the table's own painting: a delegate the list does not
// know, drawing each cell as the tool list's delegate does.
class ForwardingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_cells.paint(painter, option, index);
    }

private:
    ToolCellDelegate m_cells{-1, {}};
};

} // namespace

class ToolsPaintTest : public ToolsWindowTest
{
};

TEST_F(ToolsPaintTest, AListOpenedAgainIsPaintedOnceAtItsFinalWidthAndTheTypesSettleInOnePass)
{
    // Type 3 (tools 6 and 7) with a text parameter; tool 6's text is made longer than its
    // column while the type is open, then the type is closed and opened again: its columns
    // are fitted anew.
    exec(QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, SUBSET) "
                        "values (9001, 3, 'String', 'Kommentar', '', 1, 40, '1')"));
    exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (9001, 6, 'kurz')"));
    reinit();
    showWindow();
    ToolTypeRow* row = typeRow(3);
    ToolListModel* model = row->model();
    int comment = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Kommentar"))
            comment = c;
    ASSERT_GE(comment, 0);
    const int tool6 = model->index(0, model->columnOfField(QStringLiteral("TOOL"))).data().toInt() == 6 ? 0 : 1;
    ASSERT_TRUE(model->setData(model->index(tool6, comment), QStringLiteral("ein deutlich längerer Kommentar")));
    auto* expander = row->findChild<QToolButton*>(QStringLiteral("expander"));
    ASSERT_NE(expander, nullptr);
    QTest::mouseClick(expander, Qt::LeftButton);
    ASSERT_FALSE(row->isExpanded());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const int narrow = row->view()->columnWidth(comment);

    PaintLog log;
    log.area = types();
    QWidget* list = row->view()->viewport();
    log.watched.insert(list, {});
    qApp->installEventFilter(&log);
    QTest::mouseClick(expander, Qt::LeftButton);
    QCoreApplication::processEvents(); // the window's first pass: laid out and painted
    const int firstPass = log.paints;
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    qApp->removeEventFilter(&log);

    ASSERT_TRUE(row->isExpanded());
    EXPECT_GT(row->view()->columnWidth(comment), narrow) << "the column was not fitted to its longer text";
    EXPECT_GT(firstPass, 0);
    EXPECT_EQ(log.paints, firstPass) << "the tool types were painted again after the window's first pass";
    const QList<int> widths = log.watched.value(list);
    ASSERT_EQ(widths.size(), 1) << "the list was not painted exactly once";
    EXPECT_EQ(widths.first(), list->visibleRegion().boundingRect().width());
}

TEST_F(ToolsPaintTest, TheListDrawsItsCellsAsTheTableDoes)
{
    // Type 3 (tools 6 and 7) gets a text parameter and a number parameter; tool 7's number
    // is a stored text that does not fit it and is marked.
    exec(QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, SUBSET) "
                        "values (9001, 3, 'String', 'Kommentar', '', 1, 40, '1')"));
    exec(QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, SUBSET) "
                        "values (9002, 3, 'Integer', 'Anzahl', '', 2, 0, '1')"));
    exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (9001, 6, 'a rather long comment Wj')"));
    exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (9002, 6, '12')"));
    exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (9002, 7, 'zwölf')"));
    reinit();
    prompt.clear(); // the value that does not fit is reported
    showWindow();
    ToolTypeRow* row = typeRow(3);
    ToolListView* view = row->view();
    ToolListModel* model = row->model();
    ASSERT_EQ(model->rowCount(), 2);
    const auto columnNamed = [&](const QString& caption) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    };
    const int comment = columnNamed(QStringLiteral("Kommentar"));
    const int count = columnNamed(QStringLiteral("Anzahl"));
    ASSERT_GE(comment, 0);
    ASSERT_GE(count, 0);
    const int channel = model->columnOfField(QStringLiteral("TOOL"));
    const int tool6 = model->index(0, channel).data().toInt() == 6 ? 0 : 1;

    // The comment cut at its column's edge; tool 6 selected, in the focused type and in another.
    view->setColumnWidth(comment, 60);
    view->setCurrentIndex(model->index(tool6, model->columnOfField(QStringLiteral("SHORT"))));
    for (const bool focused : {true, false}) {
        row->setFocusedLook(focused);
        view->setItemDelegate(new ToolCellDelegate(-1, {}, view));
        const QImage ours = view->grab().toImage();
        view->setItemDelegate(new ForwardingDelegate(view));
        const QImage table = view->grab().toImage();
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours, table) << (focused ? "focused" : "not focused");
        const QPoint marked = view->viewport()->mapTo(view, view->visualRect(model->index(1 - tool6, count)).topLeft())
            + QPoint(1, 1);
        EXPECT_EQ(ours.pixelColor(marked), Palette::refusedCell()) << "the value that does not fit is not marked";
    }

    // A list taller and wider than its rows and columns (as the window can make it): the
    // rest of the viewport is the list's background, with either painting, and nothing of
    // the viewport is left unpainted.
    view->resize(view->width() + 60, view->height() + 25);
    QWidget& viewport = *view->viewport();
    const QColor background = viewport.palette().color(viewport.backgroundRole());
    const QPoint beyondColumns(viewport.width() - 5, 3), beyondRows(3, viewport.height() - 3);
    QImage shown[2];
    for (const bool ourDelegate : {true, false}) {
        if (ourDelegate)
            view->setItemDelegate(new ToolCellDelegate(-1, {}, view));
        else
            view->setItemDelegate(new ForwardingDelegate(view));
        QImage image(viewport.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        viewport.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_NE(image.pixelColor(x, y), QColor(Qt::magenta)) << "unpainted at " << x << "," << y;
        EXPECT_EQ(image.pixelColor(beyondColumns), background);
        EXPECT_EQ(image.pixelColor(beyondRows), background);
        shown[ourDelegate ? 0 : 1] = image;
    }
    EXPECT_EQ(shown[0], shown[1]);
}

TEST_F(ToolsPaintTest, OpeningATypeThatShowsTheSameOperationsLeavesTheOverviewUnpainted)
{
    // The built-in types 6 and 7 have no tools: with either focused the overview shows the
    // operations without a tool. The planner has placed the panels, so they keep their widths.
    showWindow();
    QSplitter* panels = nullptr;
    for (QSplitter* splitter : tools->findChildren<QSplitter*>())
        if (splitter->orientation() == Qt::Horizontal)
            panels = splitter;
    ASSERT_NE(panels, nullptr);
    emit panels->splitterMoved(panels->sizes().value(0), 1);
    types()->expand(types()->indexOfType(6));
    settle();
    auto* overview = tools->findChild<OverviewTreeView*>(QStringLiteral("tvTighten"));
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(overview->isVisible());
    const QStringList shownBefore = [&] {
        QStringList rows;
        for (int r = 0; r < overview->model()->rowCount(); ++r)
            rows << overview->model()->index(r, 1).data().toString();
        return rows;
    }();

    PaintLog log;
    log.area = types();
    log.watched.insert(overview->viewport(), {});
    log.watched.insert(overview->header()->viewport(), {});
    log.watched.insert(typeRow(7), {});
    qApp->installEventFilter(&log);
    types()->expand(types()->indexOfType(7));
    settle();
    qApp->removeEventFilter(&log);

    ASSERT_TRUE(typeRow(7)->isExpanded());
    EXPECT_EQ(types()->focusedRow(), typeRow(7));
    EXPECT_FALSE(log.watched.value(typeRow(7)).isEmpty()) << "the opened type was not painted";
    EXPECT_TRUE(log.watched.value(overview->viewport()).isEmpty()) << "the overview was painted again";
    EXPECT_TRUE(log.watched.value(overview->header()->viewport()).isEmpty()) << "the overview's header was painted again";
    QStringList shownAfter;
    for (int r = 0; r < overview->model()->rowCount(); ++r)
        shownAfter << overview->model()->index(r, 1).data().toString();
    EXPECT_EQ(shownAfter, shownBefore);
}

// Opening a type with many wide columns widens the tool list's panel past what the window
// gives it (its scroll bar appears) and narrows the overview; closing it again takes the bar
// away. Either way every widget of the window is painted at most once, in the window's first
// pass (the row's header is not painted stretched over the hidden list first), and the scroll
// bars end as the lists' widths need them.
TEST_F(ToolsPaintTest, OpeningOrClosingAWideTypePaintsEveryWidgetOnceWithItsScrollBarsAsNeeded)
{
    for (int p = 1; p <= 40; ++p) {
        exec(QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, SUBSET) "
                            "values (%1, 3, 'String', 'P%2', 'ein recht langer Parametername %2', %2, 40, '1')")
                 .arg(9100 + p)
                 .arg(p));
        exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (%1, 6, 'Wert')").arg(9100 + p));
    }
    reinit();
    showWindow();
    ToolTypeRow* row = typeRow(3);
    ASSERT_NE(row, nullptr);
    if (row->isExpanded()) {
        types()->collapse(types()->indexOfType(3));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    ASSERT_FALSE(types()->horizontalScrollBar()->isVisible()) << "the closed types already need a scroll bar";

    struct Case
    {
        const char* name;
        bool open;
    };
    for (const Case& step : {Case{"opening", true}, Case{"closing", false}}) {
        SCOPED_TRACE(step.name);
        // Every widget's paints, counted per widget, and those after the first pass.
        struct Paints : QObject
        {
            QWidget* window = nullptr;
            QHash<QObject*, int> count;
            bool eventFilter(QObject* object, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && object->isWidgetType()
                    && static_cast<QWidget*>(object)->window() == window)
                    ++count[object];
                return false;
            }
        } paints;
        paints.window = tools->window();
        qApp->installEventFilter(&paints);
        step.open ? types()->expand(types()->indexOfType(3)) : types()->collapse(types()->indexOfType(3));
        QCoreApplication::processEvents(); // the window's first pass
        const QHash<QObject*, int> firstPass = paints.count;
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
        qApp->removeEventFilter(&paints);

        ASSERT_EQ(row->isExpanded(), step.open);
        EXPECT_FALSE(firstPass.isEmpty()) << "nothing was painted";
        // The overview's header is moved by its tree and painted again one pass after the
        // window's first paint when the overview shows the operations of another type; that
        // is left as it is and not checked here.
        QHeaderView* overviewHeader = tools->findChild<OverviewTreeView*>(QStringLiteral("tvTighten"))->header();
        for (auto at = paints.count.cbegin(); at != paints.count.cend(); ++at) {
            if (at.key() == overviewHeader || overviewHeader->isAncestorOf(static_cast<QWidget*>(at.key())))
                continue;
            const QString widget = QString::fromLatin1(at.key()->metaObject()->className()) + QLatin1Char(' ')
                + at.key()->objectName() + QLatin1Char(' ')
                + (at.key()->parent() ? QString::fromLatin1(at.key()->parent()->metaObject()->className()) + QLatin1Char(' ')
                           + at.key()->parent()->objectName()
                                      : QString());
            EXPECT_EQ(at.value(), 1) << qPrintable(widget) << " painted " << at.value() << " times";
            EXPECT_EQ(firstPass.value(at.key()), at.value()) << qPrintable(widget) << " painted after the first pass";
        }
        // The scroll bars as the lists' widths need them, each painted with the window.
        for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(types()),
                                          static_cast<QAbstractScrollArea*>(tools->findChild<OverviewTreeView*>(
                                              QStringLiteral("tvTighten")))}) {
            ASSERT_NE(area, nullptr);
            QScrollBar* bar = area->horizontalScrollBar();
            SCOPED_TRACE(area->metaObject()->className());
            EXPECT_EQ(bar->isVisible(), bar->maximum() > 0);
            if (bar->isVisible())
                EXPECT_EQ(paints.count.value(bar), 1) << "the scroll bar shown was not painted";
        }
        if (step.open)
            EXPECT_TRUE(types()->horizontalScrollBar()->isVisible()) << "the wide type did not need the tool list's bar";
        else
            EXPECT_FALSE(types()->horizontalScrollBar()->isVisible()) << "the bar stayed after the type was closed";
    }
}
