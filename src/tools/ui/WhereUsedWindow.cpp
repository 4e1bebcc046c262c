/*
 * Lists the steps that use a tool or a program, one row per step, in a resizable window that is
 * not modal. The constructor builds a heading, a seven-column list and a close button. showUses
 * fills the list and stores each row's part and bolt in hidden roles, so a double click can emit
 * jobRequested. It then widens the window to fit the columns, but never past the screen.
 */
#include "tools/ui/WhereUsedWindow.h"

#include "base/Translation.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// These two item data roles of column 0 carry the part and bolt of each row; they are read back on
// double click.
constexpr int PartRole = Qt::UserRole;
constexpr int BoltRole = Qt::UserRole + 1;
} // namespace

WhereUsedWindow::WhereUsedWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WhereUsedWindow"));
    setWindowTitle(_("where used"));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("whereUsedHeading"));
    m_heading->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("whereUsedList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({_("Job"), _("Task"), _("Step"), _("Operation"), _("Tool row"), _("Program"),
                             _("Families and models")});
    m_list->header()->setStretchLastSection(true);
    // A double-clicked row sends the part and bolt stored on it, not the texts shown in its cells.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            emit jobRequested(item->data(0, PartRole).toInt(), item->data(0, BoltRole).toInt());
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(_("close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnCloseWhereUsed"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(900, 420);
    setMinimumSize(520, 240); // the heading on one line and a few rows of every column
}

void WhereUsedWindow::showUses(const QString& what, const QList<ToolUsage::Use>& uses,
                               const std::function<QString(const ToolUsage::Use&)>& programText)
{
    // With an empty list the heading says no job uses the item, and otherwise it gives the number
    // of steps; three uses give "... is used by 3 step(s):".
    m_heading->setText(uses.isEmpty() ? _("%1 is used by no job.").arg(what)
                                      : _("%1 is used by %2 step(s):").arg(what).arg(uses.size()));
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (const ToolUsage::Use& use : uses) {
        // Tool row 2 is shown as rework and any other value as process. Without a programText
        // function the program column shows the raw number, and an empty family list shows "no
        // family".
        auto* item = new QTreeWidgetItem(QStringList{
            QStringLiteral("%1 (%2)").arg(use.job).arg(use.part), QStringLiteral("%1:%2").arg(use.boltNumber).arg(use.boltName),
            ToolUsage::stageName(use.stage), QStringLiteral("%1 (%2)").arg(use.operationName).arg(use.operation),
            use.toolRow == 2 ? _("rework") : _("process"), programText ? programText(use) : QString::number(use.program),
            use.families.isEmpty() ? _("no family") : use.families.join(QStringLiteral("; "))});
        item->setData(0, PartRole, use.part);
        item->setData(0, BoltRole, use.bolt);
        items.append(item);
    }
    // All rows are added in one call after they are built, not one by one inside the loop.
    m_list->addTopLevelItems(items);
    // every column as wide as its texts and caption; the last one takes what is left
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_list->resizeColumnToContents(c);
    // wide enough for every column where the screen allows
    int columns = 0;
    // The columns' summed widths, plus both frame edges, the scrollbar width and the layout
    // margins, make the width wanted. For example, columns of 1000, a frame of 1, a scrollbar of
    // 15 and margins of 11 and 11 give 1039. That fits a 1280-pixel screen and is more than the
    // starting 900, so the window grows to 1039.
    for (int c = 0; c < m_list->columnCount(); ++c)
        columns += m_list->columnWidth(c);
    const QMargins margins = layout()->contentsMargins();
    int wanted = columns + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() + margins.left()
        + margins.right();
    // screen() can be null before the window is placed, and then the width is not capped.
    if (screen())
        wanted = qMin(wanted, screen()->availableGeometry().width());
    // The window only grows here; a narrower result keeps the width it already has.
    if (wanted > width())
        resize(wanted, height());
    // Shown without exec, so the window stays open beside the editor; raise and activateWindow
    // bring it forward when it is already open.
    show();
    raise();
    activateWindow();
}
