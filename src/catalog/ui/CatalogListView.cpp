/*
 * Shows the entries of the front level of m_db.catalogLevels through a NodeColourModel over
 * qryOberGruppe. It lets the user enter a group, which pushes a level, and go back up, which pops
 * one and refocuses the group just left. Each focus change is copied into the row set's current
 * row and into m_focusedPart, and descend takes the new level's id from m_focusedPart. An event
 * filter on the view's viewport turns a left press on an entry row, followed by a move beyond the
 * start distance, into a drag that carries the row's PART and its thumbnail. The popup item and
 * the add button only emit addRequested.
 */
#include "catalog/ui/CatalogListView.h"

#include "base/Prompt.h"
#include "catalog/ui/CatalogDrag.h"
#include "pictures/ThumbnailCache.h"
#include "catalog/ui/NodeColourModel.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"
#include "base/Translation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

CatalogListView::CatalogListView(TDBModule& db, Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_db(db), m_prompt(prompt)
{
    auto* title = new QLabel(_("Job catalog"), this);
    title->setObjectName(QStringLiteral("catalogTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("btnOberOber"));
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    // Worded as on the Jobs tab: an icon alone says nothing to a screen reader, and little
    // to a planner.
    m_up->setText(_("up"));
    m_up->setAccessibleName(_("up"));
    m_up->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_up->setToolTip(_("back to the group above"));
    m_up->setEnabled(false);
    connect(m_up, &QToolButton::clicked, this, &CatalogListView::ascend);

    m_model = new NodeColourModel(&db.qryOberGruppe(), {{QStringLiteral("SHORT"), _("Group/Job"), false}}, this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("catalogList"));
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->viewport()->installEventFilter(this);

    m_popup = new QMenu(this);
    m_popup->addAction(_("add into family"), this, &CatalogListView::addRequested)
        ->setObjectName(QStringLiteral("actAddIntoFamily"));
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->exec(m_view->viewport()->mapToGlobal(pos)); });

    m_add = new QPushButton(_("add to family"), this);
    m_add->setObjectName(QStringLiteral("btnAddToFamily"));
    m_add->setToolTip(_("add the selected job or group to the focused family"));
    connect(m_add, &QPushButton::clicked, this, &CatalogListView::addRequested);

    auto* top = new QHBoxLayout;
    top->addWidget(m_up);
    top->addWidget(title, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_add);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_view);
    layout->addLayout(bottom);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &CatalogListView::currentChanged);
}

void CatalogListView::reload()
{
    // The level stack lives in m_db, not in the widget, so with no connection or no level there is
    // nothing to list and the button state is left alone.
    if (!m_db.isConnected() || m_db.catalogLevels.empty())
        return;
    const GroupLevel& front = m_db.catalogLevels.front();
    m_db.OpenGroupList(front.part, front.name);
    // A stack of size 1 means the top level is shown, so there is nothing to go up to.
    m_up->setEnabled(m_db.catalogLevels.size() > 1);
}

// The focused row's id is remembered whenever the focus moves.
void CatalogListView::currentChanged()
{
    const QModelIndex index = m_view->currentIndex();
    RowSet& rows = m_db.qryOberGruppe();
    // No valid row gives 0. The id is taken before setCurrentRow, so it is kept even when moving
    // the row set fails with a database error that is only shown.
    m_focusedPart = index.isValid() ? rows.valueAt(index.row(), QStringLiteral("PART")).toInt() : 0;
    if (index.isValid()) {
        try {
            rows.setCurrentRow(index.row());
        } catch (const FbError& error) {
            m_prompt.showError(error.text());
        }
    }
}

void CatalogListView::descend()
{
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return;
    RowSet& rows = m_db.qryOberGruppe();
    const QVariant node = rows.valueAt(index.row(), QStringLiteral("NODE"));
    // Only a row whose NODE is present and equal to 0 can be entered; a null NODE or any other
    // value leaves the level as it is.
    if (node.isNull() || node.toInt() != 0)
        return;
    const QString name = rows.valueAt(index.row(), QStringLiteral("SHORT")).toString();
    // The level is stored together with its name and OpenGroupList is given that name, so a row
    // without a name is not entered.
    if (name.isEmpty()) {
        m_prompt.showMessage(_("name is missing!"));
        return;
    }
    // The new level goes to the front, so front() is always the level on screen. m_focusedPart
    // holds the id set by currentChanged for this row, because a double-click makes the row
    // current before calling here.
    m_db.catalogLevels.push_front({m_focusedPart, name});
    m_up->setEnabled(true);
    m_db.OpenGroupList(m_focusedPart, name);
}

void CatalogListView::ascend()
{
    // The last level is never popped, so front() is still valid after pop_front.
    if (m_db.catalogLevels.size() < 2)
        return;
    // The group being left is remembered before the pop so it can be focused in its parent's list.
    // For example, levels [5, top] become [top]; after the listing, LocateListedPart(5) moves the
    // row set and the view follows its currentRow.
    const int left = m_db.catalogLevels.front().part;
    m_db.catalogLevels.pop_front();
    m_up->setEnabled(m_db.catalogLevels.size() > 1);
    const GroupLevel& front = m_db.catalogLevels.front();
    m_db.OpenGroupList(front.part, front.name);
    if (m_db.LocateListedPart(left))
        m_view->setCurrentIndex(m_model->index(m_db.qryOberGruppe().currentRow(), 0));
}

bool CatalogListView::focusedEntry(int& part, QString& name) const
{
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid() || index.row() < 1) // row 0 is the caption row
        return false;
    RowSet& rows = m_db.qryOberGruppe();
    // The out-parameters are written only when true is returned; on false they keep what the
    // caller passed in.
    part = rows.valueAt(index.row(), QStringLiteral("PART")).toInt();
    name = rows.valueAt(index.row(), QStringLiteral("SHORT")).toString();
    return true;
}

bool CatalogListView::focusPart(int part)
{
    RowSet& rows = m_db.qryOberGruppe();
    // The search starts at row 1, so the caption row is never matched. The first matching row
    // wins, and on false the focus stays where it was.
    for (int row = 1; row < rows.rowCount(); ++row)
        if (rows.valueAt(row, QStringLiteral("PART")).toInt() == part) {
            m_view->setCurrentIndex(m_model->index(row, 0));
            return true;
        }
    return false;
}

bool CatalogListView::eventFilter(QObject* object, QEvent* event)
{
    // Only the viewport's events are handled here; anything else goes to the base filter.
    if (object != m_view->viewport())
        return QWidget::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_dragPending = false; // a press while a drag is pending cancels it
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        // Right presses, presses outside the rows and presses on the caption row never arm a drag.
        // The part is taken at press time, so passing over other rows while moving does not change
        // what gets dragged.
        if (mouse->button() == Qt::LeftButton && index.isValid() && index.row() > 0) {
            m_dragPending = true;
            m_pressPoint = mouse->position().toPoint();
            m_pressPart = m_db.qryOberGruppe().valueAt(index.row(), QStringLiteral("PART")).toInt();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The left button must still be held. The pending flag is cleared before the drag starts,
        // so one press gives at most one drag.
        if (m_dragPending && (mouse->buttons() & Qt::LeftButton)
            && CatalogDrag::beyondStartDistance(m_pressPoint, mouse->position().toPoint())) {
            m_dragPending = false;
            QImage picture;
            try {
                picture = m_db.thumbnailCache().picture(m_pressPart);
            } catch (const FbError&) {
                // the drag goes on without its picture
            }
            CatalogDrag::start(m_view, CatalogDrag::catalogRowMime, QString::number(m_pressPart), picture);
            // The move is consumed, so the view itself never sees the move that started the drag.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragPending = false;
        break;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_dragPending = false;
        // The clicked row is made current first so that currentChanged sets the id descend uses.
        // Every left double-click is consumed, even one outside the rows.
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                m_view->setCurrentIndex(index);
                descend();
            }
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(object, event);
}
