// The operations overview's header keeps its measured size while its columns only change
// width, and measures again whenever what the size depends on changes: it always answers
// what the plain header measures at that moment.
#include "tools/OperationsOverviewModel.h"
#include "tools/ui/OperationsOverviewPanel.h"
#include "tools/ui/OverviewTreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct HeaderStep
{
    const char* name;
    std::function<void(OperationsOverviewPanel&, QHeaderView&)> change;
};

} // namespace

TEST(OverviewHeader, AnswersWhatThePlainHeaderMeasuresAfterEveryChange)
{
    OperationsOverviewPanel panel;
    panel.resize(600, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    OverviewTreeView* view = panel.view();
    QHeaderView& header = *view->header();
    const HeaderStep steps[] = {
        {"shown", [](OperationsOverviewPanel&, QHeaderView&) {}},
        {"the panel narrower", [](OperationsOverviewPanel& p, QHeaderView&) { p.resize(300, 400); }},
        {"a column wider", [](OperationsOverviewPanel&, QHeaderView& h) { h.resizeSection(1, 400); }},
        {"a larger font",
         [](OperationsOverviewPanel&, QHeaderView& h) {
             QFont font = h.font();
             font.setPointSize(font.pointSize() * 3);
             h.setFont(font);
         }},
        {"the panel wider again", [](OperationsOverviewPanel& p, QHeaderView&) { p.resize(700, 400); }},
        {"a column hidden", [](OperationsOverviewPanel&, QHeaderView& h) { h.setSectionHidden(1, true); }},
        {"a taller section style",
         [](OperationsOverviewPanel&, QHeaderView& h) {
             h.setStyleSheet(QStringLiteral("QHeaderView::section { padding: 20px; }"));
         }},
        {"grouped by tool",
         [](OperationsOverviewPanel& p, QHeaderView&) { p.setGrouping({OperationsOverviewModel::Tool}); }},
    };
    QSize previous;
    for (const HeaderStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(panel, header);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QSize measured = header.QHeaderView::sizeHint(); // the plain header, measured now
        EXPECT_EQ(header.sizeHint(), measured);
        // The tree gives the header the measured height.
        EXPECT_EQ(header.height(), std::max(header.minimumHeight(), measured.height()));
        previous = measured;
    }
    EXPECT_GT(previous.height(), 0);
}
