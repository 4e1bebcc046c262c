/*
 * Lists the findings of a station check in one dialog, grouped under a heading for each kind, and
 * turns a double-click on a finding into placeRequested with that item. showItems keeps its own
 * copy of the items, and each tree line stores its index into that copy under ItemRole; that is
 * how the double-click finds its item again, while headings store -1 and emit nothing. Grouping
 * compares each item only with the one before it, so only items of one kind that lie next to each
 * other share a heading.
 */
#include "jobeditor/ui/StationCheckWindow.h"

#include "base/Translation.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int ItemRole = Qt::UserRole; // the index into the items; -1 on a kind's heading
} // namespace

StationCheckWindow::StationCheckWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StationCheckWindow"));
    setWindowTitle(_("station check"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("stationCheckSummary"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("stationCheckList"));
    m_list->setHeaderHidden(true);
    m_list->setUniformRowHeights(true);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A null item or a heading gives -1, and the bound check keeps at() within the items as
        // last shown.
        const int index = item ? item->data(0, ItemRole).toInt() : -1;
        if (index >= 0 && index < m_items.size())
            emit placeRequested(m_items.at(index));
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(_("close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnCloseStationCheck"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(820, 480);
    setMinimumSize(520, 240); // the summary on one line and a few findings
}

void StationCheckWindow::showItems(const QList<StationCheck::Item>& items)
{
    m_items = items;
    m_list->clear();
    m_summary->setText(items.isEmpty() ? _("The station check found nothing.")
                                       : _("The station check found %1 problem(s).").arg(items.size()));
    QTreeWidgetItem* heading = nullptr;
    int count = 0;
    // Titles the finished group with the kind of its last item and its number of lines: a group of
    // three findings gets the kind's title followed by " (3)". count is one past the index of the
    // last item added, so items.at(count - 1) is that item.
    const auto close = [&] {
        if (heading)
            heading->setText(0, StationCheck::kindTitle(items.at(count - 1).kind) + QStringLiteral(" (%1)").arg(heading->childCount()));
    };
    for (int i = 0; i < items.size(); ++i) {
        // On the first item heading is still null, so the short-circuit never reads items.at(-1).
        // Any change of kind opens a new heading, so a kind that comes back after another one gets
        // a second heading.
        if (!heading || items.at(i).kind != items.at(i - 1).kind) {
            close();
            heading = new QTreeWidgetItem(m_list);
            heading->setData(0, ItemRole, -1);
            heading->setExpanded(true);
        }
        auto* line = new QTreeWidgetItem(heading, QStringList{items.at(i).text});
        line->setData(0, ItemRole, i);
        count = i + 1;
    }
    // Titles the last group; with no items heading stays null and the list stays empty.
    close();
    m_list->expandAll();
    // show, raise and activateWindow bring the window to the front even when it is already open
    // from an earlier check.
    show();
    raise();
    activateWindow();
}
