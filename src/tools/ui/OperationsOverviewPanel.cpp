/*
 * Builds the operations overview around an OperationsOverviewModel shown in an OverviewTreeView. A
 * grouping label and an Ungroup button sit above it, and the tool filter check box sits below. The
 * model keeps the grouping. setGrouping() passes the columns to it, shows and hides columns as the
 * model says, then runs afterReset() to expand the tree and rewrite the label. The header's
 * context menu adds group columns and shows or hides columns, and every model reset runs
 * afterReset() again.
 */
#include "tools/ui/OperationsOverviewPanel.h"

#include "base/Translation.h"
#include "base/ui/HeaderWidths.h"
#include "base/ui/Palette.h"
#include "tools/OperationsOverviewModel.h"
#include "tools/ui/OverviewTreeView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using M = OperationsOverviewModel;

bool isLimitColumn(int column)
{
    return column == M::TMin || column == M::TMax || column == M::AMin || column == M::AMax;
}

// A column can be grouped when it comes after Id and lies outside the range TMin to AMax. So Id
// itself and every limit column are never offered.
bool isGroupable(int column)
{
    return column > M::Id && !(column >= M::TMin && column <= M::AMax);
}

// Operation names and limits on money green.
class OverviewDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only the background brush changes; text, font and selection keep the default style.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == M::Operation || isLimitColumn(index.column()))
            option->backgroundBrush = Palette::moneyGreen();
    }
};

} // namespace

OperationsOverviewPanel::OperationsOverviewPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OverviewPanel"));
    m_model = new OperationsOverviewModel(this);
    m_view = new OverviewTreeView(this);
    m_view->setObjectName(QStringLiteral("tvTighten"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new OverviewDelegate(m_view));
    QHeaderView* header = m_view->header();
    header->setSectionsMovable(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    // The last column takes the panel's spare width.
    header->setStretchLastSection(true);
    // Header sections take the money green background and thin grey right and bottom lines from
    // the style sheet.
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; border: 0px;"
                                         " border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0;"
                                         " padding: 2px; }")
                              .arg(Palette::moneyGreen().name()));
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &OperationsOverviewPanel::headerMenu);
    // One default width per model column, in column order. The array is sized by M::ColumnCount,
    // so its entries must match the model's columns.
    const int widths[M::ColumnCount] = {20, 200, 30, 25, 55, 55, 55, 55, 55, 55, 40, 37, 50};
    for (int c = 0; c < M::ColumnCount; ++c)
        m_view->setColumnWidth(c, readableColumnWidth(header, m_model->headerData(c, Qt::Horizontal).toString(), widths[c]));
    // Id and Type stay hidden until the grouping changes. From then on, the hidden set comes from
    // hiddenColumnsForGrouping.
    m_view->setColumnHidden(M::Id, true);
    m_view->setColumnHidden(M::Type, true);
    connect(m_model, &QAbstractItemModel::modelReset, this, &OperationsOverviewPanel::afterReset);
    connect(m_view, &OverviewTreeView::dataRowDoubleClicked, this, &OperationsOverviewPanel::dataRowDoubleClicked);

    m_groupLine = new QLabel(this);
    m_groupLine->setObjectName(QStringLiteral("groupLine"));
    m_ungroup = new QToolButton(this);
    m_ungroup->setObjectName(QStringLiteral("ungroup"));
    m_ungroup->setText(_("Ungroup"));
    m_ungroup->setAutoRaise(true);
    m_ungroup->setToolTip(_("show the operations as one list again"));
    // Ungrouping sets an empty grouping, which also resets the columns to those the model hides
    // for no grouping.
    connect(m_ungroup, &QToolButton::clicked, this, [this] { setGrouping({}); });
    auto* groupBar = new QHBoxLayout;
    groupBar->setContentsMargins(4, 2, 4, 2);
    groupBar->addWidget(m_groupLine, 1);
    groupBar->addWidget(m_ungroup);

    m_toolOnly = new QCheckBox(_("Show operations for selectet tool only"), this);
    m_toolOnly->setObjectName(QStringLiteral("cbToolOnly"));
    // Checked from the start, so the overview begins filtered to the selected tool.
    // QCheckBox::clicked fires only on user clicks, not on setChecked. The owner reads the state
    // through focusedToolOnly().
    m_toolOnly->setChecked(true);
    connect(m_toolOnly, &QCheckBox::clicked, this, &OperationsOverviewPanel::toolOnlyToggled);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 2, 4, 2);
    bottom->addWidget(m_toolOnly);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(groupBar);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);
    // No reset has happened yet, so this first call fills the label with its hint.
    afterReset();
}

bool OperationsOverviewPanel::focusedToolOnly() const
{
    return m_toolOnly->isChecked();
}

// The hidden state of every column is rewritten, which overrides columns the user hid or showed
// from the header menu.
void OperationsOverviewPanel::setGrouping(const QList<int>& columns)
{
    m_model->setGrouping(columns);
    const QList<bool> hidden = M::hiddenColumnsForGrouping(m_model->grouping());
    for (int c = 0; c < M::ColumnCount; ++c)
        m_view->setColumnHidden(c, hidden.at(c));
    afterReset();
}

int OperationsOverviewPanel::focusedDataRow() const
{
    return m_model->dataRow(m_view->currentIndex());
}

void OperationsOverviewPanel::afterReset()
{
    // Every group is expanded after each reset, so a new grouping never shows collapsed rows.
    m_view->expandAll();
    QStringList names;
    for (int c : m_model->grouping())
        names << m_model->headerData(c, Qt::Horizontal).toString();
    // Captions join in grouping order: grouping by columns captioned A, then B, gives "Grouped by:
    // A, B".
    m_groupLine->setText(names.isEmpty() ? _("Right-click a column header to group by that column")
                                         : _("Grouped by: ") + names.join(QStringLiteral(", ")));
    m_ungroup->setVisible(!names.isEmpty());
}

void OperationsOverviewPanel::headerMenu(const QPoint& pos)
{
    const int column = m_view->header()->logicalIndexAt(pos);
    QMenu menu(this);
    // A column already in the grouping is not offered again. A new one is appended, so groups nest
    // in the order they were picked.
    if (isGroupable(column) && !m_model->grouping().contains(column)) {
        menu.addAction(_("Group by this column"), this, [this, column] {
            QList<int> grouping = m_model->grouping();
            grouping.append(column);
            setGrouping(grouping);
        });
    }
    if (!m_model->grouping().isEmpty())
        menu.addAction(_("Ungroup"), this, [this] { setGrouping({}); });
    QMenu* columns = menu.addMenu(_("Columns"));
    // The list starts at Operation, so columns numbered below it cannot be shown or hidden here.
    for (int c = M::Operation; c < M::ColumnCount; ++c) {
        QAction* show = columns->addAction(m_model->headerData(c, Qt::Horizontal).toString());
        show->setCheckable(true);
        show->setChecked(!m_view->isColumnHidden(c));
        connect(show, &QAction::toggled, this, [this, c](bool on) { m_view->setColumnHidden(c, !on); });
    }
    // exec() blocks until the menu closes. The menu and its actions live on the stack and are
    // destroyed with it.
    menu.exec(m_view->header()->mapToGlobal(pos));
}
