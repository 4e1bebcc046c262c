#include "jobeditor/ui/BoltList.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"
#include "jobeditor/JobModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace {

enum Column { NumberColumn, NameColumn, SensorColumn };

// The name holds at most 32 characters; the position sensor 0 to 32.
class BoltCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == SensorColumn) {
            auto* spin = new QSpinBox(parent);
            spin->setRange(0, 32);
            return spin;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(32);
        return editor;
    }
};

} // namespace

BoltList::BoltList(JobModel& model, Prompt& prompt, bool positionSensors, QWidget* parent)
    : QTableView(parent), m_model(model), m_prompt(prompt)
{
    setObjectName(QStringLiteral("boltList"));
    m_rows = new RowSetModel(&model.bolts(),
                             {{QStringLiteral("SEQ"), QStringLiteral("N"), false},
                              {QStringLiteral("NAME"), _("Task"), true},
                              {QStringLiteral("POS_CTRL"), _("PS"), true}},
                             this);
    setModel(m_rows);
    setItemDelegate(new BoltCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(NumberColumn, 30);
    setColumnWidth(NameColumn, 150);
    setColumnHidden(SensorColumn, !positionSensors);
    viewport()->installEventFilter(this);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current); });
    connect(&model.bolts(), &RowSet::currentChanged, this, [this] { followDataSet(); });
    connect(&model.bolts(), &RowSet::rowsReset, this, [this] { followDataSet(); });
    connect(m_rows, &RowSetModel::editRefused, this, [this](const QString& text) { m_prompt.showError(text); });
    connect(m_rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        for (int row = first.row(); row <= last.row(); ++row)
            m_model.BoltRowEdited(row);
    });
}

void BoltList::followDataSet()
{
    const int row = m_model.bolts().isOpen() ? m_model.bolts().currentRow() : -1;
    if (row < 0 || row >= m_rows->rowCount() || currentIndex().row() == row)
        return;
    m_following = true;
    setCurrentIndex(m_rows->index(row, NameColumn));
    m_following = false;
}

void BoltList::currentRowChanged(const QModelIndex& current)
{
    if (m_following || !current.isValid())
        return;
    RowSet& bolts = m_model.bolts();
    if (!bolts.isOpen() || current.row() >= bolts.rowCount())
        return;
    bolts.setCurrentRow(current.row());
    m_model.BoltRowFocused(bolts.valueAt(current.row(), QStringLiteral("BOLT")).toInt());
}

bool BoltList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    if (editing)
        endRowDrag();
    return editing;
}

void BoltList::endRowDrag()
{
    m_dragRow = -1;
    if (m_dragShown)
        viewport()->unsetCursor();
    m_dragShown = false;
}

bool BoltList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport())
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && at.isValid() && state() != QAbstractItemView::EditingState) {
            m_dragRow = at.row();
            m_dragStartY = mouse->position().toPoint().y();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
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
        const int dragged = m_dragRow;
        const bool shown = m_dragShown;
        endRowDrag();
        const QModelIndex target = indexAt(mouse->position().toPoint());
        if (!shown || dragged < 0 || !target.isValid() || target.row() == dragged)
            break;
        RowSet& bolts = m_model.bolts();
        const int bolt = bolts.valueAt(dragged, QStringLiteral("BOLT")).toInt();
        const int part = bolts.valueAt(dragged, QStringLiteral("PART")).toInt();
        const int seq = bolts.valueAt(target.row(), QStringLiteral("SEQ")).toInt();
        m_model.ChangeBoltSeq(bolt, part, seq);
        if (dragged < m_rows->rowCount()) {
            bolts.setCurrentRow(dragged);
            setCurrentIndex(m_rows->index(dragged, NameColumn));
            // The bolt now at the focused place is the selected one everywhere.
            m_model.BoltRowFocused(bolts.valueAt(dragged, QStringLiteral("BOLT")).toInt());
        }
        return true;
    }
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}
