/*
 * Shows the GWK programs of one tool in a grid over qryGWK, with append, delete, post and cancel
 * through a GridNavigator and the plus key. load() sets m_tool. NewProgram needs m_tool to be
 * nonzero, and the where-used action and the usage check in DeleteProgram pass it on. The focused
 * row is read through focusedRow(), and every change of focus outside editing is reported through
 * programFocused. Database errors are shown through the Prompt instead of leaving the slots.
 */
#include "tools/ui/GwkProgramPanel.h"
#include "base/ui/GridKeys.h"
#include "base/ui/HeaderWidths.h"
#include "base/ui/RefusedEntry.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"
#include "station/TDBModule.h"
#include "tools/ToolsData.h"
#include "tools/ToolUsage.h"
#include "tools/ui/GridNavigator.h"
#include "tools/ui/ToolsGrid.h"

#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

GwkProgramPanel::GwkProgramPanel(TDBModule& db, Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_db(db), m_prompt(prompt)
{
    setObjectName(QStringLiteral("GWKPanel"));
    // Columns map in order to model columns 0 to 4. TOOL and PROGRAM are keys that are hidden
    // below, and the three shown columns are the ones flagged true.
    m_model = new RowSetModel(&db.qryGWK(),
                              {{QStringLiteral("TOOL"), QStringLiteral("TOOL"), false},
                               {QStringLiteral("PROGRAM"), QStringLiteral("PRG"), false},
                               {QStringLiteral("WKZGNR"), _("Program number"), true},
                               {QStringLiteral("DATEINAME"), _("Program name"), true},
                               {QStringLiteral("MODUS"), QStringLiteral("MODUS"), true}},
                              this);
    m_view = new ToolsGrid(this);
    m_view->setObjectName(QStringLiteral("GWKView"));
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    // One default width per model column, in order, each passed with its caption to
    // readableColumnWidth.
    const int widths[] = {40, 35, 115, 205, 101};
    for (int c = 0; c < 5; ++c)
        m_view->setColumnWidth(c, readableColumnWidth(m_view->horizontalHeader(),
                                                      m_model->headerData(c, Qt::Horizontal).toString(), widths[c]));
    m_view->setColumnHidden(0, true);
    m_view->setColumnHidden(1, true);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The last column takes the panel's spare width: no mode text is cut while there is room.
    m_view->horizontalHeader()->setStretchLastSection(true);
    // The two key columns are hidden again after each reset, so a reread never shows them.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_view->setColumnHidden(0, true);
        m_view->setColumnHidden(1, true);
    });
    // A refused entry reopens the editor on the grid, and the error text is shown through the
    // callback given to editAgain.
    connect(m_model, &RowSetModel::editRefused, this, [this](const QString& text) {
        RefusedEntry::editAgain(m_view, [this, text] { m_prompt.showError(text); });
    });
    // No signal is sent while an editor is open; moves made during editing are not announced.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_view->isEditing())
            emit programFocused(focusedProgram());
    });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("GWKMenu"));
    // The action reads the focused program when it is chosen, not when the menu opened, and does
    // nothing if no program is focused by then.
    m_menu->addAction(_("where used"), this, [this] {
        if (focusedProgram().isValid())
            emit whereUsedRequested(m_tool, focusedProgram().toInt());
    })->setObjectName(QStringLiteral("actProgramWhereUsed"));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on a cell first moves the focus there, so the popup acts on that row. On empty
    // space the focus stays, and the menu opens only if the focused row has a program.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_view->indexAt(at);
        if (index.isValid())
            m_view->setCurrentIndex(index);
        if (focusedProgram().isValid())
            m_menu->popup(m_view->viewport()->mapToGlobal(at));
    });

    m_navigator = new GridNavigator(QStringLiteral("gwk"), this);
    connect(m_navigator, &GridNavigator::appendClicked, this, &GwkProgramPanel::NewProgram);
    GridKeys::plusAdds(m_view, [this] { NewProgram(); });
    connect(m_navigator, &GridNavigator::deleteClicked, this, &GwkProgramPanel::DeleteProgram);
    connect(m_navigator, &GridNavigator::postClicked, this, &GwkProgramPanel::postPendingEdits);
    // The open editor is committed first, so its value belongs to the row set's edit that cancel()
    // then undoes.
    connect(m_navigator, &GridNavigator::cancelClicked, this, [this] {
        m_view->commitPendingEdit();
        m_db.qryGWK().cancel();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_navigator);
}

// Append is enabled only for a nonzero tool. The program-number column of the first row gets the
// focus. programFocused is sent in every case, with an invalid value when the tool has no
// programs.
void GwkProgramPanel::load(int tool)
{
    m_tool = tool;
    m_db.setCurrentTool(tool);
    m_db.OpenToolPrograms(tool);
    m_navigator->appendButton()->setEnabled(tool != 0);
    if (m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 2));
    emit programFocused(focusedProgram());
}

void GwkProgramPanel::setDeleteAllowed(bool allowed)
{
    m_deleteAllowed = allowed;
    m_navigator->deleteButton()->setEnabled(allowed);
}

int GwkProgramPanel::focusedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    // A current index beyond the model's rows counts as no focus and gives -1.
    return current.isValid() && current.row() < m_model->rowCount() ? current.row() : -1;
}

QVariant GwkProgramPanel::focusedProgram() const
{
    return focusedValue(QStringLiteral("PROGRAM"));
}

QVariant GwkProgramPanel::focusedValue(const QString& column) const
{
    const int row = focusedRow();
    if (row < 0)
        return {};
    const QVariant value = m_db.qryGWK().valueAt(row, column);
    // Only a null PROGRAM becomes invalid. A null in any other column is returned as it is.
    return value.isNull() && column == QLatin1String("PROGRAM") ? QVariant() : value;
}

// A linear scan over the loaded rows in which the first row matching both numbers wins. Values are
// compared after toInt, so a null counts as 0.
int GwkProgramPanel::rowOf(int tool, int program) const
{
    const RowSet& programs = m_db.qryGWK();
    for (int row = 0; row < programs.rowCount(); ++row)
        if (programs.valueAt(row, QStringLiteral("TOOL")).toInt() == tool
            && programs.valueAt(row, QStringLiteral("PROGRAM")).toInt() == program)
            return row;
    return -1;
}

void GwkProgramPanel::postPendingEdits()
{
    m_view->postEdits(m_db.qryGWK(), m_prompt);
}

// The append is posted at once, so the new row has its key before anything is typed. On a database
// error the append is cancelled, the error is shown and nothing is focused.
void GwkProgramPanel::NewProgram()
{
    if (m_tool == 0)
        return; // a program belongs to a tool
    RowSet& programs = m_db.qryGWK();
    m_view->commitPendingEdit();
    try {
        programs.checkBrowseMode();
        if (!programs.isOpen())
            programs.open();
        programs.append(); // its key from the generator, its tool from the session's rule
        programs.post();
    } catch (const FbError& error) {
        programs.cancel();
        m_prompt.showError(error.text());
        return;
    }
    // Focuses column 2 of the row set's current row and opens an editor there.
    const QModelIndex index = m_model->index(programs.currentRow(), 2);
    m_view->setCurrentIndex(index);
    m_view->setFocus();
    m_view->edit(index);
}

// Does nothing when deleting is not allowed or no row is focused. The program number is read from
// the focused row before the usage check.
void GwkProgramPanel::DeleteProgram()
{
    if (!m_deleteAllowed)
        return;
    const int row = focusedRow();
    if (row < 0)
        return;
    m_view->commitPendingEdit();
    RowSet& programs = m_db.qryGWK();
    const int program = programs.valueAt(row, QStringLiteral("PROGRAM")).toInt();
    try {
        // A used program blocks the delete. The jobs that use it are listed when ToolUsage finds
        // any. An error in either query ends the check as if the program were unused.
        if (ToolsData::ProgramIsUsed(program)) {
            const QList<ToolUsage::Use> uses = ToolUsage::ofProgram(m_db.taGraficInterface(), m_tool, program);
            QString text = _("Can't delete the program that is used in active tightening operation!");
            if (!uses.isEmpty())
                text += QLatin1Char('\n') + _("It is used by these jobs:") + QLatin1Char('\n') + ToolUsage::jobLines(uses);
            m_prompt.showMessage(text);
            return;
        }
    } catch (const FbError& error) {
        m_prompt.showError(error.text()); // the delete goes on
    }
    try {
        // The row set's current row is moved to the focused row first, so remove() deletes that
        // row.
        programs.setCurrentRow(row);
        programs.remove();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    // The focus has moved after the delete, so the newly focused program, or none, is announced.
    emit programFocused(focusedProgram());
}
