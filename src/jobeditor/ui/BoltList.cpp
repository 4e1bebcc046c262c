/*
 * Shows the job's bolts as a table over the model's bolts row set. BoltRows marks bolts without a
 * marker, and BoltCellDelegate checks names and limits sensors. Selection is kept in step both
 * ways: followDataSet moves the view to the row set's current row, with m_following stopping
 * currentRowChanged from sending it back. A row the person picks moves the row set and is reported
 * to the model. The viewport's event filter refits the columns on resize and turns a left press,
 * move and release into a row drag that calls ChangeBoltSeq; opening an editor ends any drag.
 */
#include "jobeditor/ui/BoltList.h"
#include "base/ui/RefusedEntry.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"
#include "jobeditor/JobModel.h"

#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// The values match the order of the column list given to BoltRows in the constructor.
enum Column { NumberColumn, NameColumn, SensorColumn };

// The name goes through the job's rule for bolt names (a refusal is shown and the row keeps
// its name); the position sensor takes 0 to 32.
class BoltCellDelegate : public QStyledItemDelegate
{
public:
    BoltCellDelegate(JobModel& model, Prompt& prompt, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_prompt(prompt)
    {
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Only text typed into the name column is checked. The sensor spin box and any other
        // editor go straight to the base class.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == NameColumn) {
            const QString problem = m_model.boltNameProblem(line->text());
            if (!problem.isEmpty()) {
                // Shown once the editor is gone, so that it does not commit a second time;
                // the cell is then edited again with the name as typed.
                Prompt* prompt = &m_prompt;
                // Returning without the base call leaves the model's value unchanged.
                RefusedEntry::editAgain(editor, [prompt, problem] { prompt->showError(problem); });
                return;
            }
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == SensorColumn) {
            auto* spin = new QSpinBox(parent);
            // The spin box itself keeps the entry within 0 through 32.
            spin->setRange(0, 32);
            return spin;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    JobModel& m_model;
    Prompt& m_prompt;
};

// The bolts data set, a bolt that is not placed shown so in its "Task" cell.
class BoltRows : public RowSetModel
{
public:
    BoltRows(JobModel& model, const QList<Column>& columns, QObject* parent)
        : RowSetModel(&model.bolts(), columns, parent), m_model(model)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the name cell of a row changes, and only when that row's bolt has a record that is
        // not placed. Every other cell and role goes to the base model.
        if (index.column() == NameColumn && notPlaced(index.row())) {
            if (role == Qt::DisplayRole)
                return RowSetModel::data(index, role).toString() + QStringLiteral("  (") + _("not placed") + QLatin1Char(')');
            if (role == Qt::ToolTipRole)
                return _("This task has no marker yet: click on the picture to place it.");
            if (role == Qt::ForegroundRole)
                return QColor(Qt::darkGray);
        }
        return RowSetModel::data(index, role);
    }

    // Runs on boltPlaced. It repaints every column of each row whose BOLT matches, so the marks
    // drawn by data() follow the new state.
    void boltChanged(int bolt)
    {
        const RowSet* rows = rowSet();
        for (int row = 0; rows && row < rows->rowCount(); ++row) {
            if (rows->valueAt(row, QStringLiteral("BOLT")).toInt() == bolt)
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    }

private:
    bool notPlaced(int row) const
    {
        const RowSet* rows = rowSet();
        // A missing row set or an out-of-range row counts as placed, so no mark is drawn.
        if (!rows || row < 0 || row >= rows->rowCount())
            return false;
        const tSST* r = m_model.record(rows->valueAt(row, QStringLiteral("BOLT")).toInt());
        return r && !r->placed;
    }

    JobModel& m_model;
};

} // namespace

BoltList::BoltList(JobModel& model, Prompt& prompt, bool positionSensors, QWidget* parent)
    : QTableView(parent), m_model(model), m_prompt(prompt)
{
    setObjectName(QStringLiteral("boltList"));
    // The order of these columns must match the Column enum.
    auto* rows = new BoltRows(model,
                              {{QStringLiteral("SEQ"), QStringLiteral("N"), false},
                               {QStringLiteral("NAME"), _("Task"), true},
                               {QStringLiteral("POS_CTRL"), _("PS"), true}},
                              this);
    m_rows = rows;
    connect(&model, &JobModel::boltPlaced, this, [rows](int bolt) { rows->boltChanged(bolt); });
    connect(&model, &JobModel::jobLoaded, this, [this] { viewport()->update(); });
    setModel(m_rows);
    setItemDelegate(new BoltCellDelegate(model, prompt, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a focused cell start an edit at once.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(false);
    setColumnWidth(NumberColumn, 30);
    setColumnWidth(NameColumn, 150);
    // Without position sensors the PS column is hidden, and fitColumns then leaves it out of the
    // width sum.
    setColumnHidden(SensorColumn, !positionSensors);
    viewport()->installEventFilter(this);
    // The columns follow the names they show and the list's width.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &BoltList::fitColumns, Qt::QueuedConnection);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &BoltList::fitColumns, Qt::QueuedConnection);
    connect(m_rows, &QAbstractItemModel::dataChanged, this, &BoltList::fitColumns, Qt::QueuedConnection);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current); });
    // Both a change of current row and a reset bring the view back to the row set's current row.
    connect(&model.bolts(), &RowSet::currentChanged, this, [this] { followDataSet(); });
    connect(&model.bolts(), &RowSet::rowsReset, this, [this] { followDataSet(); });
    connect(m_rows, &RowSetModel::editRefused, this, [this](const QString& text) {
        // The model's refusal is shown through RefusedEntry, the same way the delegate shows a
        // refused name.
        RefusedEntry::editAgain(this, [this, text] { m_prompt.showError(text); });
    });
    connect(m_rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        for (int row = first.row(); row <= last.row(); ++row)
            m_model.BoltRowEdited(row);
    });
}

// Number and sensor as wide as their texts, the name the rest of the width: the list
// scrolls sideways only when a name needs more room than the list has.
void BoltList::fitColumns()
{
    QHeaderView* header = horizontalHeader();
    const QFontMetrics captions(header->font());
    // Caption width plus twice the style's header margin plus 4 pixels.
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    const auto needed = [&](int column) {
        const QString caption = m_rows->headerData(column, Qt::Horizontal).toString();
        return qMax(sizeHintForColumn(column), captions.horizontalAdvance(caption) + margin);
    };
    int others = 0;
    for (int column : {int(NumberColumn), int(SensorColumn)}) {
        if (isColumnHidden(column))
            continue;
        // The number and sensor columns keep at least 30 and 36 pixels, even when their texts are
        // narrower.
        const int width = qMax(column == NumberColumn ? 30 : 36, needed(column));
        setColumnWidth(column, width);
        others += width;
    }
    // The name column takes the width left over but never less than its own need. Example: a
    // 300-pixel viewport with columns of 30 and 40 gives the name 230. If a name needs more, the
    // list scrolls.
    setColumnWidth(NameColumn, qMax(needed(NameColumn), viewport()->width() - others));
}

void BoltList::followDataSet()
{
    const int row = m_model.bolts().isOpen() ? m_model.bolts().currentRow() : -1;
    // A closed row set gives -1 and nothing happens. Nothing happens either when the view already
    // shows that row, so no row change is sent.
    if (row < 0 || row >= m_rows->rowCount() || currentIndex().row() == row)
        return;
    m_following = true;
    // m_following makes currentRowChanged ignore this change, so the row set is not set again from
    // the view.
    setCurrentIndex(m_rows->index(row, NameColumn));
    m_following = false;
}

void BoltList::currentRowChanged(const QModelIndex& current)
{
    if (m_following || !current.isValid())
        return;
    RowSet& bolts = m_model.bolts();
    // Skips a view row the row set no longer has.
    if (!bolts.isOpen() || current.row() >= bolts.rowCount())
        return;
    bolts.setCurrentRow(current.row());
    // The model gets the bolt number, not the row index.
    m_model.BoltRowFocused(bolts.valueAt(current.row(), QStringLiteral("BOLT")).toInt());
}

bool BoltList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    // Once an editor opens, a pending drag is dropped so the release cannot move the bolt.
    if (editing)
        endRowDrag();
    return editing;
}

void BoltList::endRowDrag()
{
    m_dragRow = -1;
    // The cursor is reset only when a drag was shown, since only then was it changed.
    if (m_dragShown)
        viewport()->unsetCursor();
    m_dragShown = false;
}

bool BoltList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport())
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        fitColumns();
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = indexAt(mouse->position().toPoint());
        // No drag starts while a cell is being edited or when the press is off the rows. The press
        // still reaches the view either way.
        if (mouse->button() == Qt::LeftButton && at.isValid() && state() != QAbstractItemView::EditingState) {
            m_dragRow = at.row();
            m_dragStartY = mouse->position().toPoint().y();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The drag is shown only after the pointer moves more than 8 pixels up or down from the
        // press. From a press at y 40, a move to 49 shows it and a move to 48 does not.
        if (m_dragRow >= 0 && (mouse->buttons() & Qt::LeftButton) && !m_dragShown
            && qAbs(mouse->position().toPoint().y() - m_dragStartY) > 8) {
            m_dragShown = true;
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        if (m_dragShown)
            return true; // no selection sweep while a row is dragged
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The drag state is copied first because endRowDrag clears it.
        const int dragged = m_dragRow;
        const bool shown = m_dragShown;
        endRowDrag();
        const QModelIndex target = indexAt(mouse->position().toPoint());
        // An unshown drag, a drop off the rows, or a drop on the same row falls through to the
        // view as a plain release.
        if (!shown || dragged < 0 || !target.isValid() || target.row() == dragged)
            break;
        RowSet& bolts = m_model.bolts();
        const int bolt = bolts.valueAt(dragged, QStringLiteral("BOLT")).toInt();
        const int part = bolts.valueAt(dragged, QStringLiteral("PART")).toInt();
        // The target row's SEQ becomes the new number; BOLT and PART name the bolt that moves.
        const int seq = bolts.valueAt(target.row(), QStringLiteral("SEQ")).toInt();
        m_model.ChangeBoltSeq(bolt, part, seq);
        // The row count is checked again because ChangeBoltSeq may have changed the rows. The
        // focus stays on the dragged row's index.
        if (dragged < m_rows->rowCount()) {
            bolts.setCurrentRow(dragged);
            setCurrentIndex(m_rows->index(dragged, NameColumn));
            // The bolt now at the focused place is the selected one everywhere.
            m_model.BoltRowFocused(bolts.valueAt(dragged, QStringLiteral("BOLT")).toInt());
        }
        // The release is consumed so the view does not also treat it as a click.
        return true;
    }
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}
