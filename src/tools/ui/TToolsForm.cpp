/*
 * Hosts the tools window, with the tool type list on the left, a stack on the right and the
 * parameter panel below. The stack shows the GWK program panel or the operations overview,
 * depending on the focused type's script kind. Focus changes in the list flow through
 * toolTypeFocused and toolFocused into m_focusedTool. From there they reach the database's current
 * tool, the overview filter or the program list. The pick mode decides which double click emits
 * pickAccepted: 1 for a tool cell, 2 for an overview data row. Splitter widths follow the content
 * until the user drags the handle.
 */
#include "tools/ui/TToolsForm.h"

#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "base/Translation.h"
#include "datasource/TPolymorphDataSource.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"
#include "tools/OperationsOverviewModel.h"
#include "tools/ToolChannels.h"
#include "tools/ToolDescriptions.h"
#include "tools/ToolListModel.h"
#include "tools/ToolScript.h"
#include "tools/ToolsData.h"
#include "tools/ui/GwkProgramPanel.h"
#include "tools/ui/OperationsOverviewPanel.h"
#include "tools/ui/OverviewTreeView.h"
#include "tools/ui/ParamsPanel.h"
#include "tools/ui/ToolListView.h"
#include "tools/ui/ToolTypeList.h"
#include "tools/ui/ToolTypeRow.h"
#include "tools/ui/ToolsGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

TToolsForm::TToolsForm(TDBModule& db, Prompt& prompt, bool privilegedMode, QWidget* parent)
    : QWidget(parent), m_db(db), m_prompt(prompt), m_data(std::make_unique<ToolsData>(db))
{
    setObjectName(QStringLiteral("ToolsForm"));
    setWindowTitle(_("Tightening tools and programs"));
    // ToolsData calls back with a type id. That type is rebuilt in the list and focused again.
    m_data->setRebuildHandler([this](int typeId) { rebuildToolType(typeId); });

    m_types = new ToolTypeList(db, *m_data, prompt, this);
    m_programs = new GwkProgramPanel(db, prompt, this);
    m_overview = new OperationsOverviewPanel(this);
    m_right = new QStackedWidget(this);
    m_right->setObjectName(QStringLiteral("rightPanel"));
    m_right->addWidget(m_overview);
    m_right->addWidget(m_programs);
    m_params = new ParamsPanel(db, *m_data, prompt, this);

    m_horizontal = new QSplitter(Qt::Horizontal, this);
    m_horizontal->setChildrenCollapsible(false);
    m_horizontal->addWidget(m_types);
    m_horizontal->addWidget(m_right);
    // After any manual drag, fitPanels stops changing the widths.
    connect(m_horizontal, &QSplitter::splitterMoved, this, [this] { m_panelsMoved = true; });
    // The list's rows change their width as tool types open and close.
    m_types->widget()->installEventFilter(this);
    m_vertical = new QSplitter(Qt::Vertical, this);
    m_vertical->setChildrenCollapsible(false);
    m_vertical->addWidget(m_horizontal);
    m_vertical->addWidget(m_params);
    // The tool area gets three parts of the height and the parameters one.
    m_vertical->setStretchFactor(0, 3);
    m_vertical->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_vertical);

    buildMenus();
    m_types->setChannelChoices([this](int current) {
        QList<int> used;
        // Every tool number in every row is gathered, and the choices for one row are then made
        // from its current number and that full list.
        for (int i = 0; i < m_types->count(); ++i)
            used << m_types->row(i)->toolNumbers();
        return ToolChannels::channelChoices(current, used);
    });
    connect(m_types, &ToolTypeList::focusedRowChanged, this, &TToolsForm::toolTypeFocused);
    connect(m_types, &ToolTypeList::focusedToolChanged, this, &TToolsForm::toolFocused);
    connect(m_types, &ToolTypeList::scriptEdited, this, &TToolsForm::scriptEdited);
    connect(m_types, &ToolTypeList::toolsEdited, this, [this](int index) {
        ToolTypeRow* row = m_types->row(index);
        // This runs only when the edit changed which tool is focused, for example when the focused
        // tool was given another number.
        if (!row || row->focusedTool() == m_focusedTool)
            return;
        // The focused tool took another number: its programs and operations went with it.
        try {
            RefreshOperationsOverview();
        } catch (const FbError& error) {
            m_prompt.showError(error.text());
        }
        toolFocused(index);
    });
    connect(m_types, &ToolTypeList::toolCellDoubleClicked, this, &TToolsForm::toolCellDoubleClicked);
    connect(m_programs, &GwkProgramPanel::whereUsedRequested, this, &TToolsForm::ShowProgramUses);
    connect(m_programs, &GwkProgramPanel::programFocused, this,
            [this](const QVariant& program) { m_selectedProgram = program; });
    connect(m_overview, &OperationsOverviewPanel::toolOnlyToggled, this, &TToolsForm::ApplyOperationsFilter);
    connect(m_overview, &OperationsOverviewPanel::dataRowDoubleClicked, this, [this] {
        if (m_pickMode == 2)
            emit pickAccepted();
    });

    // Without a database the parameter panel follows the privileged mode; every open and
    // every pick return it to the LEVEL option.
    setParamsPanelVisible(privilegedMode);
    m_types->setScriptVisible(m_db.settings().LEVEL);
}

TToolsForm::~TToolsForm() = default;

bool TToolsForm::eventFilter(QObject* watched, QEvent* event)
{
    // The rows are laid out anew (a type opened or closed, its columns fitted): the panels
    // take their widths now, so that the window's next paint shows the rows at their final
    // width (a later fit would paint the window twice).
    if (event->type() == QEvent::LayoutRequest && m_types && watched == m_types->widget()) {
        fitPanels(width());
        if (QLayout* rows = m_types->widget()->layout())
            rows->activate(); // the rows at their new size: the list's scroll range set now
        showOrHideScrollBarsNow();
    }
    return QWidget::eventFilter(watched, event);
}

void TToolsForm::buildMenus()
{
    // The tool menu and the tool type menu are handed to the list, which decides where each one
    // opens.
    m_partList = new QMenu(this);
    m_partList->setObjectName(QStringLiteral("PartList"));
    m_partList->addAction(_("new tool"), this, &TToolsForm::NewTool)->setObjectName(QStringLiteral("actNewTool"));
    m_partList->addAction(_("delete tool"), this, &TToolsForm::DeleteTool)->setObjectName(QStringLiteral("actDeleteTool"));
    m_partList->addAction(_("where used"), this, &TToolsForm::ShowToolUses)->setObjectName(QStringLiteral("actToolWhereUsed"));
    // A tool without a type is given one here; the list of types is made when it opens.
    m_moveMenu = m_partList->addMenu(_("move to tool type"));
    m_moveMenu->setObjectName(QStringLiteral("mnuMoveToToolType"));
    connect(m_partList, &QMenu::aboutToShow, this, [this] {
        const ToolTypeRow* row = m_types->focusedRow();
        // Moving is enabled only for a focused tool in the row of tools without a type. The target
        // list is rebuilt on each opening, so it matches the current types and leaves out the
        // no-type row.
        m_moveMenu->menuAction()->setEnabled(row && row->isWithoutType() && row->focusedTool() != 0);
        m_moveMenu->clear();
        for (int i = 0; i < m_types->count(); ++i) {
            const ToolTypeRow* type = m_types->row(i);
            if (!type->isWithoutType())
                m_moveMenu->addAction(type->name(), this, [this, id = type->typeId()] { MoveToolToType(id); });
        }
    });
    m_typeMenu = new QMenu(this);
    m_typeMenu->setObjectName(QStringLiteral("ToolTypeMenu"));
    m_typeMenu->addAction(_("new tool type"), this, &TToolsForm::NewToolType)
        ->setObjectName(QStringLiteral("actNewToolType"));
    m_typeMenu->addAction(_("delete tool type"), this, &TToolsForm::DeleteToolType)
        ->setObjectName(QStringLiteral("actDeleteToolType"));
    m_types->setMenus(m_partList, m_typeMenu);
}

void TToolsForm::setParamsPanelVisible(bool visible)
{
    // A hidden panel keeps its splitter slot, and the other panes take its height.
    m_params->setVisible(visible);
}

void TToolsForm::showParamsPanelAsConfigured()
{
    setParamsPanelVisible(m_db.settings().LEVEL);
}

bool TToolsForm::paramsPanelVisible() const
{
    // isHidden reports the panel's own setting even while the whole form is not shown, where
    // isVisible would give false.
    return !m_params->isHidden();
}

void TToolsForm::setOperationTypeFilter(int filter)
{
    m_operationTypeFilter = filter;
}

void TToolsForm::InitToolsWindow()
{
    // The filter, pick mode and kind flags are reset here. ReadToolsAgain saves them first and
    // restores them afterwards.
    m_operationTypeFilter = 1;
    m_pickMode = 0;
    m_isGwkType = false;
    m_isProgramNumberType = false;
    m_types->setScriptVisible(m_db.settings().LEVEL);
    showParamsPanelAsConfigured();
    m_params->open();

    // While this flag is set, the focus signals fired by reload and focusRow are ignored. The
    // final state is applied once by ShowToolType.
    m_initializing = true;
    m_types->reload();
    // Tab reads the tab as it is shown: the tool lists (made just now), then the panel on the
    // right and the parameters below
    QWidget* before = m_types->count() > 0 ? m_types->row(m_types->count() - 1)->view() : nullptr;
    for (QWidget* panel : {static_cast<QWidget*>(m_programs), static_cast<QWidget*>(m_overview), static_cast<QWidget*>(m_params)})
        for (QWidget* stop : panel->findChildren<QWidget*>()) {
            // The chain starts after the last tool list. Children without tab focus and Qt's
            // internal "qt_" widgets are skipped. With no rows there is no starting point, and the
            // order is left unchanged.
            if (!before || !(stop->focusPolicy() & Qt::TabFocus) || stop->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QWidget::setTabOrder(before, stop);
            before = stop;
        }
    m_types->expandAll();
    int firstWithTools = -1;
    // Types without tools are collapsed, and the first type that has tools gets the focus.
    for (int i = 0; i < m_types->count(); ++i) {
        if (m_types->row(i)->model()->rowCount() == 0)
            m_types->collapse(i);
        else if (firstWithTools < 0)
            firstWithTools = i;
    }
    m_types->focusRow(firstWithTools);
    m_initializing = false;
    try {
        RefreshOperationsOverview();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    ShowToolType();
}

void TToolsForm::ReadToolsAgain()
{
    const int mode = m_pickMode;
    const int tool = m_focusedTool;
    const int filter = m_operationTypeFilter;
    try {
        // Both row sets are read again before the window is rebuilt from them. If either fails,
        // the window keeps its current state.
        for (RowSet* rows : {&m_db.qryTool(), &m_db.qryToolType()}) {
            rows->close();
            rows->open();
        }
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    InitToolsWindow();
    // InitToolsWindow reset these, so the saved pick mode, filter and tool are put back.
    m_pickMode = mode;
    m_operationTypeFilter = filter;
    if (tool != 0)
        FocusTool(tool);
}

int TToolsForm::parameterType(const ToolTypeRow* row)
{
    // The tools without a type have no parameters to add to.
    return row && !row->isWithoutType() ? row->typeId() : 0;
}

void TToolsForm::toolTypeFocused(int index)
{
    if (m_initializing)
        return;
    m_params->setFocusedToolType(parameterType(m_types->row(index)));
    // Focusing a closed type opens it, so its tools can be seen.
    if (ToolTypeRow* row = m_types->row(index); row && !row->isExpanded())
        m_types->expand(index);
    ShowToolType(index);
}

void TToolsForm::ShowToolType(int index)
{
    // A negative index means the list's focused row.
    ToolTypeRow* row = index < 0 ? m_types->focusedRow() : m_types->row(index);
    const ToolKind kind = ToolScript::kindOf(row ? row->script() : QString());
    m_isGwkType = kind == ToolKind::Gwk;
    m_isProgramNumberType = ToolScript::isProgramNumberKind(kind);
    m_right->setCurrentWidget(m_isGwkType ? static_cast<QWidget*>(m_programs) : m_overview);
    m_params->setFocusedToolType(parameterType(m_types->focusedRow()));
    // A type without tools gives 0 even if its row reports a focused tool.
    m_focusedTool = row && row->model()->rowCount() > 0 ? row->focusedTool() : 0;
    m_db.setCurrentTool(m_focusedTool);
    if (m_isGwkType)
        m_programs->load(m_focusedTool);
    else
        ApplyOperationsFilter();
}

void TToolsForm::toolFocused(int index)
{
    // Signals from rows other than the focused one are ignored.
    if (m_initializing || index != m_types->focusedIndex())
        return;
    ToolTypeRow* row = m_types->row(index);
    m_focusedTool = row ? row->focusedTool() : 0;
    m_db.setCurrentTool(m_focusedTool);
    // The chosen program is cleared only for kinds that do not use program numbers.
    if (!m_isGwkType && !m_isProgramNumberType)
        m_selectedProgram = QVariant();
    ApplyOperationsFilter();
    if (m_isGwkType)
        m_programs->load(m_focusedTool);
}

QList<int> TToolsForm::FreeChannelNumbers() const
{
    QList<int> used;
    for (int i = 0; i < m_types->count(); ++i)
        used << m_types->row(i)->toolNumbers();
    return ToolChannels::freeChannels(used);
}

ToolTypeRow* TToolsForm::rowHoldingTool(int tool, int* record) const
{
    for (int i = 0; i < m_types->count(); ++i) {
        ToolTypeRow* row = m_types->row(i);
        // The first row whose numbers contain the tool wins. record is its position in that row
        // and is left unchanged when no row holds the tool.
        const int at = int(row->toolNumbers().indexOf(tool));
        if (at >= 0) {
            *record = at;
            return row;
        }
    }
    return nullptr;
}

bool TToolsForm::FocusTool(int tool)
{
    int record = -1;
    ToolTypeRow* row = rowHoldingTool(tool, &record);
    if (!row)
        return false;
    // The type's index is looked up again from its id instead of being taken from the search loop.
    const int index = m_types->indexOfType(row->typeId());
    if (!row->isExpanded())
        m_types->expand(index);
    m_types->focusRow(index);
    row->focusToolNumber(tool);
    // toolFocused is called directly, so the overview and programs follow the new tool even when
    // the list did not signal.
    toolFocused(index);
    return true;
}

void TToolsForm::SetToolsEditable(bool on)
{
    if (on) {
        // Turning editing on also clears the operation filter and the pick mode. Turning it off
        // leaves both as they were.
        m_operationTypeFilter = 0;
        m_pickMode = 0;
    }
    m_types->setToolsEditable(on);
    // The script stays hidden while tools are not editable, whatever LEVEL says.
    m_types->setScriptVisible(on && m_db.settings().LEVEL);
    m_programs->setDeleteAllowed(on);
    try {
        RefreshOperationsOverview();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}

tToolOperation TToolsForm::ToolDescription(int tool, int program) const
{
    int record = -1;
    const ToolTypeRow* row = rowHoldingTool(tool, &record);
    if (!row)
        return {};
    const TPolymorphDataSource* source = row->source();
    // The tool's name is read from its own row's data source at the record found by
    // rowHoldingTool.
    const QString name = source->GetValue(source->GetRecordHandle(record), source->handleOfField(QStringLiteral("NAME")))
                             .toString();
    const RowSet& programs = m_db.qryGWK();
    return ToolDescriptions::describe(row->script(), name, program, [&](int number) {
        // Program text comes from the qryGWK row that the program panel reports for this tool and
        // number. A number without a row gives empty text.
        const int at = m_programs->rowOf(tool, number);
        if (at < 0)
            return QString();
        return ToolDescriptions::gwkProgramText(programs.valueAt(at, QStringLiteral("WKZGNR")),
                                                programs.valueAt(at, QStringLiteral("DATEINAME")),
                                                programs.valueAt(at, QStringLiteral("MODUS")));
    });
}

QList<TToolsForm::GwkProgram> TToolsForm::gwkPrograms() const
{
    QList<GwkProgram> programs;
    const RowSet& list = m_db.qryGWK();
    // A closed list gives no programs, and rows whose PROGRAM is null are skipped.
    if (!list.isOpen())
        return programs;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QVariant key = list.valueAt(row, QStringLiteral("PROGRAM"));
        if (key.isNull())
            continue; // a new row not posted yet
        programs.append({key.toInt(), list.valueAt(row, QStringLiteral("WKZGNR")),
                         list.valueAt(row, QStringLiteral("DATEINAME")), list.valueAt(row, QStringLiteral("MODUS"))});
    }
    return programs;
}

bool TToolsForm::ExtractPick(tTightOperation& result) const
{
    if (m_isGwkType) {
        // result.tool is written only for a nonzero focused tool, and it is written before the
        // program check. A false return can therefore still leave result.tool changed.
        if (const ToolTypeRow* row = m_types->focusedRow(); row && row->focusedTool() != 0)
            result.tool = row->focusedTool();
        const QVariant program = m_programs->focusedProgram();
        if (!program.isValid())
            return false;
        result.name = m_programs->focusedValue(QStringLiteral("DATEINAME")).toString();
        result.program = program.toInt();
        return true;
    }
    const int dataRow = m_overview->focusedDataRow();
    if (dataRow < 0)
        return false;
    const OperationsOverviewModel* rows = m_overview->model();
    using M = OperationsOverviewModel;
    // Overview values are read as doubles and narrowed to float for the pick.
    const auto number = [&](M::Column column) { return float(rows->value(dataRow, column).toDouble()); };
    result.name = rows->value(dataRow, M::Operation).toString();
    result.tool = rows->value(dataRow, M::Tool).toInt();
    result.program = rows->value(dataRow, M::Prg).toInt();
    result.T_MIN = number(M::TMin);
    result.T = number(M::Torque);
    result.T_MAX = number(M::TMax);
    result.A_MIN = number(M::AMin);
    result.A = number(M::Angle);
    result.A_MAX = number(M::AMax);
    result.socket = rows->value(dataRow, M::Socket).toInt();
    result.check = rows->value(dataRow, M::Check).toInt();
    return true;
}

void TToolsForm::RefreshOperationsOverview()
{
    // The rows are loaded from qryTighten again and then filtered by the current filter, the
    // tool-only toggle and the focused tool.
    m_overview->model()->load(m_db.qryTighten());
    ApplyOperationsFilter();
}

void TToolsForm::ApplyOperationsFilter()
{
    // The focused data row number is remembered across the refilter and refocused only if the new
    // filter still shows it.
    const int focused = m_overview->focusedDataRow();
    m_overview->model()->setFilter(m_operationTypeFilter, m_overview->focusedToolOnly(), m_focusedTool);
    // The operation that was focused stays focused while it is shown.
    const QModelIndex again = m_overview->model()->indexOfDataRow(focused);
    if (again.isValid())
        m_overview->view()->setCurrentIndex(again);
}

void TToolsForm::PostPendingEdits()
{
    // Open editors are committed first, then programs, tool types and parameters are posted in
    // turn.
    m_types->commitPendingEdits();
    m_programs->postPendingEdits();
    ToolsGrid::postRows(m_db.qryToolType(), m_prompt);
    m_params->postPendingEdits();
}

void TToolsForm::toolCellDoubleClicked()
{
    if (m_pickMode == 1)
        emit pickAccepted();
}

void TToolsForm::rebuildToolType(int typeId)
{
    m_types->rebuildType(typeId);
    // The type is found by id again after the rebuild, which may have moved its index.
    m_types->focusRow(m_types->indexOfType(typeId));
}

void TToolsForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The splitter is laid out after this event: take the window's new width, not its own.
    fitPanels(event->size().width());
}

int TToolsForm::neededWidth() const
{
    int right = 0;
    // Only the panel currently shown on the right is measured.
    QAbstractItemView* view = m_right->currentWidget() == m_programs ? static_cast<QAbstractItemView*>(m_programs->view())
                                                                      : static_cast<QAbstractItemView*>(m_overview->view());
    if (view && view->model()) {
        const QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        else if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        if (header) {
            // a stretched last column needs the width of its caption and its texts
            int columns = 0;
            const QFontMetrics captions(header->font());
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section))
                    continue;
                const int caption =
                    captions.horizontalAdvance(view->model()->headerData(section, Qt::Horizontal).toString()) + margin;
                const bool stretched = section == header->count() - 1 && header->stretchLastSection();
                // Example: sections of 80 and 50 with a stretched last column whose texts need 120
                // and whose caption needs 60 give 80+50+120=250. The frames and the scroll bar
                // width are then added.
                columns += std::max(caption, stretched ? view->sizeHintForColumn(section) : header->sectionSize(section));
            }
            right = columns + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
        }
    }
    return m_types->neededWidth() + m_horizontal->handleWidth() + right;
}

// The tool list takes the width its names and columns need, from a quarter up to three
// quarters of the window; the right-hand panel takes the rest, its last column filling it.
// Once the planner has moved the splitter, the widths are the planner's.
void TToolsForm::fitPanels(int width)
{
    if (m_panelsMoved)
        return;
    // Example: at width 1000 with a 6-pixel handle, 994 is available and the least share is 248. A
    // need of 300 gives 300/694, and a need of 900 is capped at 746.
    const int available = width - m_horizontal->handleWidth();
    if (available <= 0)
        return;
    const int least = available / 4;
    const int left = qBound(least, m_types->neededWidth(), available - least);
    const QList<int> sizes{left, available - left};
    // Sizes are set only when they change, so repeated layout requests do not cause repeated
    // relayouts.
    if (m_horizontal->sizes() != sizes) // each setting lays both panels out again
        m_horizontal->setSizes(sizes);
}

// A list whose scroll range changed shows or hides its scroll bars in a queued call, and a
// scroll bar shown asks for its paint and the list's layout in posted events: all of them
// come after the window's next paint, which would paint the list at its old size first and
// the bars and the list again one pass later. Delivered now, the panels are painted once.
void TToolsForm::showOrHideScrollBarsNow()
{
    QAbstractScrollArea* areas[] = {m_types, m_overview->view(), m_programs->view()};
    for (QAbstractScrollArea* area : areas) {
        // The programs view may be null, so it is skipped.
        if (!area)
            continue;
        QCoreApplication::sendPostedEvents(area, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(area, QEvent::LayoutRequest);
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
            QCoreApplication::sendPostedEvents(bar->parentWidget(), QEvent::UpdateLater);
            QCoreApplication::sendPostedEvents(bar, QEvent::UpdateLater);
        }
    }
}
