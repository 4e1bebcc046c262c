#include "jobeditor/ui/OperationsGrid.h"

#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "base/ui/Palette.h"
#include "jobeditor/OperationList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

namespace {

constexpr int rowHeight = 20;

int toolViewHeight(int rows)
{
    return rowHeight + 4 + rowHeight * qMax(rows, 1);
}

// Row heights of the detail rows, the money green of the names, and the editor's text
// while a name is edited.
class OperationDelegate : public QStyledItemDelegate
{
public:
    OperationDelegate(OperationList& operations, QObject* parent) : QStyledItemDelegate(parent), m_operations(operations) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (OperationList::isDetail(index)) {
            const int row = int(index.internalId()) - 1;
            return QSize(0, toolViewHeight(m_operations.row(row).toolCount()));
        }
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!OperationList::isDetail(index) && index.column() == OperationList::NameColumn)
            option->backgroundBrush = Palette::sequence(); // money green
        if (index.column() == OperationList::ButtonColumn)
            option->displayAlignment = Qt::AlignCenter;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == OperationList::NameColumn) {
            line->setMaxLength(32);
            const int row = index.row();
            OperationList* operations = &m_operations;
            connect(line, &QLineEdit::textEdited, line, [operations, row](const QString& text) {
                operations->setEditedName(row, text);
            });
            connect(line, &QObject::destroyed, operations, [operations] { operations->clearEditedName(); });
        }
        return editor;
    }

private:
    OperationList& m_operations;
};

// Rework rows in red.
class ToolRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() > 0)
            option->palette.setColor(QPalette::Text, Qt::red);
        if (index.column() == OperationRow::ToolButton) {
            option->text = QStringLiteral("...");
            option->displayAlignment = Qt::AlignCenter;
        }
    }
};

} // namespace

OperationsGrid::OperationsGrid(OperationList& operations, Prompt& prompt, const ProgramSettings& settings, QWidget* parent)
    : QTreeView(parent), m_operations(operations), m_prompt(prompt), m_settings(settings)
{
    setObjectName(QStringLiteral("operationsGrid"));
    setModel(&operations);
    setItemDelegate(new OperationDelegate(operations, this));
    setUniformRowHeights(false);
    setRootIsDecorated(true);
    setIndentation(12);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignCenter);
    applyColumns();

    connect(&operations, &OperationList::entryRefused, this, [this](const QString& text) { m_prompt.showError(text); });
    connect(&operations, &OperationList::expansionChanged, this, &OperationsGrid::syncExpansion);
    connect(&operations, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        attachToolViews();
    });
    connect(&operations, &QAbstractItemModel::rowsInserted, this, [this] { attachToolViews(); });
    connect(&operations, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first) {
        if (OperationList::isDetail(first))
            QTimer::singleShot(0, this, [this] { doItemsLayout(); });
    });
    connect(&operations, &OperationList::focusedRowChanged, this, [this](int row) {
        if (row >= 0 && currentIndex().parent().isValid() == false && currentIndex().row() == row)
            return;
        if (row >= 0)
            setCurrentIndex(m_operations.index(row, OperationList::NameColumn));
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_syncing && !OperationList::isDetail(index))
            m_operations.setExpanded(index.row(), true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_syncing && !OperationList::isDetail(index))
            m_operations.setExpanded(index.row(), false);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && !OperationList::isDetail(current))
            m_operations.setFocusedRow(current.row());
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!OperationList::isDetail(index) && index.column() == OperationList::ButtonColumn)
            emit operationPickRequested(index.row());
    });
}

void OperationsGrid::applyColumns()
{
    const int widths[OperationList::ColumnCount] = {24, 100, 40, 40, 40, 40, 40, 40, 40, 0};
    // Every caption readable, in every language.
    const QFontMetrics metrics(header()->font());
    for (int c = 0; c < OperationList::ColumnCount; ++c) {
        const QString caption = m_operations.headerData(c, Qt::Horizontal).toString();
        setColumnWidth(c, qMax(widths[c], caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption) + 14));
    }
    setColumnHidden(OperationList::NumberColumn, true);
}

QTableView* OperationsGrid::toolView(int row) const
{
    return qobject_cast<QTableView*>(indexWidget(m_operations.detailIndex(row)));
}

void OperationsGrid::commitEdits()
{
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex()))
            commitData(editor);
        closePersistentEditor(currentIndex());
        setFocus();
    }
}

QTableView* OperationsGrid::makeToolView(int row)
{
    Q_UNUSED(row);
    return nullptr; // the tool rows' grid comes with their table provider
}

void OperationsGrid::attachToolViews()
{
    m_syncing = true;
    for (int row = 0; row < m_operations.count(); ++row) {
        const QModelIndex detail = m_operations.detailIndex(row);
        if (!indexWidget(detail)) {
            if (QTableView* tools = makeToolView(row))
                setIndexWidget(detail, tools);
            setFirstColumnSpanned(0, m_operations.index(row, 0), true);
        }
        setExpanded(m_operations.index(row, 0), m_operations.row(row).expanded);
    }
    m_syncing = false;
}

void OperationsGrid::syncExpansion(int row, bool expanded)
{
    m_syncing = true;
    setExpanded(m_operations.index(row, 0), expanded);
    m_syncing = false;
}
