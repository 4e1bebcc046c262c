/*
 * Fills a scroll area with one ToolTypeRow per record of the tool type data set, plus a trailing
 * "without type" row when some tool has no type or an unknown one. addRow wires each row's signals
 * to the list, which passes them on with the row's index; indexes shift on insert and remove, so
 * every handler looks the index up with indexOf when it fires instead of capturing it. m_focused
 * holds the focused row's index and is kept in step with inserts and removals, and focusRow moves
 * the tool type data set's current row to the same index. A row gets its tool source on its first
 * expand; expandAll lends prefetched definitions to those expands through m_prefetched, only while
 * its loop runs.
 */
#include "tools/ui/ToolTypeList.h"
#include "base/ui/GridKeys.h"
#include "base/ui/RefusedEntry.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "datasource/TPolymorphDataSource.h"
#include "datasource/ToolTypeRows.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"
#include "tools/ToolListModel.h"
#include "tools/ToolsData.h"
#include "tools/ui/ScriptEdit.h"
#include "tools/ui/ToolListView.h"
#include "tools/ui/ToolTypeRow.h"

#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <optional>

ToolTypeList::ToolTypeList(TDBModule& db, ToolsData& data, Prompt& prompt, QWidget* parent)
    : QScrollArea(parent), m_db(db), m_data(data), m_prompt(prompt)
{
    setObjectName(QStringLiteral("ToolTypeView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::StyledPanel);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("toolTypeRows"));
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    // The stretch is the layout's last item and rows are inserted at indexes below it, so they
    // stay packed at the top.
    m_layout->addStretch();
    setWidget(m_content);
}

int ToolTypeList::neededWidth() const
{
    // A vertical scroll bar's width is always counted, shown or not, so the width does not change
    // when the bar appears.
    return m_content->sizeHint().width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}
ToolTypeList::~ToolTypeList() = default;

void ToolTypeList::reload()
{
    for (ToolTypeRow* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    // -1 means no row is focused; row(-1) gives null.
    m_focused = -1;
    RowSet& types = m_db.qryToolType();
    // With the type data set closed the list stays empty, and no "without type" row is added
    // either.
    if (!types.isOpen())
        return;
    const int fid = types.columnIndex(QStringLiteral("FID"));
    const int name = types.columnIndex(QStringLiteral("NAME"));
    const int script = types.columnIndex(QStringLiteral("SCRIPT"));
    types.fetchAll();
    // Every type id is kept so that the tool scan below can spot tools whose type is missing.
    QSet<int> known;
    for (int r = 0; r < types.rowCount(); ++r) {
        known << types.valueAt(r, fid).toInt();
        addRow(types.valueAt(r, fid).toInt(), types.valueAt(r, name).toString(), types.valueAt(r, script).toString());
    }
    // Tools whose type is missing or not set are listed after the types, so that they can
    // be seen, renumbered and deleted.
    RowSet& tools = m_db.qryTool();
    if (!tools.isOpen())
        return;
    const int typ = tools.columnIndex(QStringLiteral("TYP"));
    tools.fetchAll();
    for (int r = 0; r < tools.rowCount(); ++r) {
        const QVariant type = tools.valueAt(r, typ);
        // One such tool is enough: for types 1 and 2 and tools typed 1, 5 and null, the tool typed
        // 5 adds the single "without type" row and the loop stops.
        if (type.isNull() || !known.contains(type.toInt())) {
            addRow(TPolymorphDataSource::WithoutType, _("without type"), QString());
            break;
        }
    }
}

ToolTypeRow* ToolTypeList::appendCurrentType()
{
    // Reads the data set's current record, so the caller must have moved the data set to the new
    // type first; the row still goes before a "without type" row.
    RowSet& types = m_db.qryToolType();
    return addRow(types.integer(QStringLiteral("FID")), types.text(QStringLiteral("NAME")),
                  types.text(QStringLiteral("SCRIPT")));
}

ToolTypeRow* ToolTypeList::addRow(int typeId, const QString& name, const QString& script)
{
    auto* row = new ToolTypeRow(typeId, m_content);
    row->setName(name);
    row->setScript(script);
    row->setScriptVisible(m_scriptVisible);
    // The menus are handed over as they are now, so setMenus must come before the rows are made
    // for the script edit and the cell editors to get them; the context menu below reads
    // m_toolMenu only when it opens.
    row->scriptEdit()->setCommandMenu(m_typeMenu);
    row->model()->setEditable(m_editable);
    // m_choices is read on each call, so a later setChannelChoices also reaches rows made before
    // it; without choices only the current value is offered.
    auto* delegate = new ToolCellDelegate(-1, [this](int current) { return m_choices ? m_choices(current) : QList<int>{current}; }, row);
    delegate->setEditorMenu(m_toolMenu);
    row->view()->setItemDelegate(delegate);
    row->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row->view(), &QWidget::customContextMenuRequested, row, [this, row](const QPoint& pos) {
        if (m_toolMenu)
            m_toolMenu->exec(row->view()->viewport()->mapToGlobal(pos));
    });
    // The TOOL column is looked up again after each reset because a rebuild can give the list
    // other columns.
    connect(row->model(), &QAbstractItemModel::modelReset, delegate, [row, delegate] {
        delegate->setChannelColumn(row->model()->columnOfField(QStringLiteral("TOOL")));
    });
    connect(row->model(), &RecordSourceModel::editRefused, this, [this, row](const QString& text) {
        // Shown after the editor closed, so that the box does not make it commit again.
        RefusedEntry::editAgain(row->view(), [this, text] { m_prompt.showError(text); });
    });
    // The index is looked up when the signal comes, because earlier rows may have been inserted or
    // removed since.
    connect(row, &ToolTypeRow::activated, this, [this, row] { focusRow(int(m_rows.indexOf(row))); });
    // "+" in a tool list adds a tool of that type, as the menu's "new tool" does.
    GridKeys::plusAdds(row->view(), [this, row] {
        focusRow(int(m_rows.indexOf(row)));
        // Found by object name; with no menu or no such action, "+" only focuses the row.
        if (QAction* add = m_toolMenu ? m_toolMenu->findChild<QAction*>(QStringLiteral("actNewTool")) : nullptr)
            add->trigger();
    });
    connect(row, &ToolTypeRow::expandToggled, this, [this, row](bool expand) {
        const int index = int(m_rows.indexOf(row));
        expand ? this->expand(index) : collapse(index);
    });
    connect(row, &ToolTypeRow::focusedToolChanged, this, [this, row] {
        const int index = int(m_rows.indexOf(row));
        // Changes in rows other than the focused one are not passed on.
        if (index == m_focused)
            emit focusedToolChanged(index);
    });
    // An edit may give a tool another number: the window follows the focused tool.
    connect(row->model(), &QAbstractItemModel::dataChanged, this, [this, row] {
        const int index = int(m_rows.indexOf(row));
        if (index == m_focused)
            emit toolsEdited(index);
    });
    connect(row->view(), &ToolsGrid::dataCellDoubleClicked, this, &ToolTypeList::toolCellDoubleClicked);
    connect(row->scriptEdit(), &ScriptEdit::edited, this,
            [this, row](const QString& script) { emit scriptEdited(int(m_rows.indexOf(row)), script); });
    // The tools without a type stay last.
    int at = int(m_rows.size());
    // For rows [A, B, without type], at becomes 2 and the new row goes between B and the "without
    // type" row.
    if (at > 0 && m_rows.last()->isWithoutType())
        --at;
    m_layout->insertWidget(at, row);
    m_rows.insert(at, row);
    // Tab goes down the rows as they are shown: a row made after the window takes its place
    // in the window's focus chain (a new widget would come after every other one).
    QWidget* before = at > 0 ? m_rows.at(at - 1)->view() : static_cast<QWidget*>(this);
    for (QWidget* stop : {static_cast<QWidget*>(row->scriptEdit()), static_cast<QWidget*>(row->view())}) {
        // Widgets that take no focus are skipped, so the chain links only real tab stops.
        if (stop->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
    // If row 2 was focused and a row is inserted at 2, the focus moves to 3 and stays on the same
    // row.
    if (m_focused >= at)
        ++m_focused;
    return row;
}

void ToolTypeList::removeRow(int index)
{
    ToolTypeRow* gone = row(index);
    if (!gone)
        return;
    m_rows.removeAt(index);
    // The row is hidden at once and deleted later by the event loop.
    gone->deleteLater();
    gone->hide();
    if (m_focused == index)
        m_focused = -1;
    else if (m_focused > index)
        --m_focused;
}

int ToolTypeList::indexOfType(int typeId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i)->typeId() == typeId)
            return i;
    return -1;
}

void ToolTypeList::focusRow(int index)
{
    // -1 clears the focus; out-of-range indexes and the row already focused change nothing and
    // emit nothing.
    if (index < -1 || index >= m_rows.size() || index == m_focused)
        return;
    if (ToolTypeRow* before = row(m_focused))
        before->setFocusedLook(false);
    m_focused = index;
    if (ToolTypeRow* now = row(index)) {
        now->setFocusedLook(true);
        try {
            // The data set's row order is taken to be the list's order; if moving the data set
            // fails, the error is shown and the list's focus stays changed.
            m_db.qryToolType().setCurrentRow(index);
        } catch (const FbError& error) {
            m_prompt.showError(error.text());
        }
        // Scrolled down or up to the row, never sideways.
        ensureVisible(horizontalScrollBar()->value(), now->y(), 0, 0);
    }
    // Emitted for -1 as well, when the focus was cleared.
    emit focusedRowChanged(index);
}

void ToolTypeList::attach(ToolTypeRow* row)
{
    // A row is attached only once; expanding it again reuses its source.
    if (row->source())
        return;
    QStringList errors;
    TPolymorphDataSource* source = AttachToolDataSource(row->detail(), row->typeId(), m_db.qryTool(),
                                                        m_data.qryParams(), m_data.qryValues(), {}, errors,
                                                        m_prefetched);
    if (source)
        source->setRenumberHook(&ToolsData::MoveToolReferences);
    showErrors(errors);
}

void ToolTypeList::expand(int index)
{
    ToolTypeRow* target = row(index);
    if (!target)
        return;
    attach(target);
    target->setExpanded(true);
    focusRow(index);
    // Column widths are fitted only when the list has tools to measure.
    if (target->model()->rowCount() > 0)
        target->view()->fitColumnsToContent();
}

void ToolTypeList::expandAll()
{
    std::optional<ToolTypeRows> rows;
    try {
        // On failure rows stays empty, m_prefetched becomes null and each expand reads for itself.
        rows = ToolTypeRows::read(m_db.taGraficInterface());
    } catch (const FbError&) {
        // each list reads its own rows and shows what fails
    }
    // The pointer refers to the local optional, so it is reset at the end, before that value goes
    // away.
    m_prefetched = rows ? &*rows : nullptr;
    // Each expand also focuses its row, so with 4 rows, row 3 is focused afterwards.
    for (int i = 0; i < count(); ++i)
        expand(i);
    m_prefetched = nullptr;
}

void ToolTypeList::collapse(int index)
{
    if (ToolTypeRow* target = row(index)) {
        target->setExpanded(false);
        // The rows are laid out anew now, with the row's own layout, not one pass later: the
        // window's next paint shows the closed row at its place and the panels at their new
        // widths, without a paint of the row's header stretched over the hidden list first.
        m_layout->invalidate();
    }
}

void ToolTypeList::rebuildType(int typeId)
{
    // An unknown type gives index -1 and thus null; rows not yet attached are left alone.
    ToolTypeRow* target = row(indexOfType(typeId));
    if (!target || !target->source())
        return;
    QStringList errors;
    RebuildToolDataSource(target->detail(), errors);
    showErrors(errors);
}

void ToolTypeList::setScriptVisible(bool visible)
{
    m_scriptVisible = visible;
    for (ToolTypeRow* row : std::as_const(m_rows))
        row->setScriptVisible(visible);
}

void ToolTypeList::setToolsEditable(bool editable)
{
    m_editable = editable;
    for (ToolTypeRow* row : std::as_const(m_rows)) {
        row->model()->setEditable(editable);
        // Column widths are fitted again only for expanded rows with tools, since editability may
        // change the columns' content.
        if (row->isExpanded() && row->model()->rowCount() > 0)
            row->view()->fitColumnsToContent();
    }
}

void ToolTypeList::setMenus(QMenu* toolMenu, QMenu* typeMenu)
{
    m_toolMenu = toolMenu;
    m_typeMenu = typeMenu;
}

void ToolTypeList::commitPendingEdits()
{
    for (ToolTypeRow* row : std::as_const(m_rows)) {
        // Every row is finished, not just the focused one, both its cell edit and its script edit.
        row->view()->commitPendingEdit();
        row->scriptEdit()->finishEditing();
    }
}

void ToolTypeList::showErrors(const QStringList& errors)
{
    for (const QString& text : errors)
        m_prompt.showError(text);
}
