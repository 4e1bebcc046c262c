// The Tools tab's widths: the tool list gets what its names and tool columns need while the
// window has room, and the right-hand panel's grid fills the width it is given.
#include "ToolsWindowFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTableView>

class ToolsLayoutTest : public ToolsWindowTest
{
};

TEST_F(ToolsLayoutTest, TheToolListGetsTheWidthItsColumnsNeed)
{
    // A long type name, as a planner may give one.
    const QString longName = QStringLiteral("Handwerkzeug mit Drehmomentanzeige");
    typeRow(3)->setName(longName);
    showWindow();

    // No name is cut.
    for (int i = 0; i < types()->count(); ++i) {
        const QLabel* name = types()->row(i)->findChild<QLabel*>(QStringLiteral("typeName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), types()->row(i)->name());
    }
    // Every column of every open tool list lies inside the list's viewport.
    const int listWidth = types()->viewport()->width();
    for (int i = 0; i < types()->count(); ++i) {
        const ToolTypeRow* row = types()->row(i);
        const QTableView* view = row->findChild<QTableView*>(QStringLiteral("AllView"));
        if (!view || !view->isVisible())
            continue;
        const QHeaderView* header = view->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QPoint right = view->viewport()->mapTo(types()->viewport(),
                                                         QPoint(header->sectionViewportPosition(c) + header->sectionSize(c), 0));
            EXPECT_LE(right.x(), listWidth) << row->name().toStdString() << " column " << c;
            // Its caption fits its column.
            const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption))
                << row->name().toStdString() << " caption " << caption.toStdString();
        }
    }
    EXPECT_EQ(types()->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";

    // The right-hand panel's grid leaves no width of its own empty.
    QWidget* page = tools->rightPanel()->currentWidget();
    const QTableView* grid = page->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    const QHeaderView* header = grid->horizontalHeader();
    EXPECT_GE(header->length(), grid->viewport()->width() - 1);
}
