/*
 * Shows and edits the parameter definitions held in qryParams through a RowSetModel in a
 * ToolsGrid, with ParamsDelegate supplying the editors. The navigator and the "+" key drive
 * adding, deleting, posting and cancelling. The tool type for new rows comes from
 * setFocusedToolType, and 0 blocks adding. Each row set call is wrapped so that an FbError is
 * shown through the prompt instead of being passed on. A new row is posted immediately and then
 * found again by its FID.
 */
#include "tools/ui/ParamsPanel.h"
#include "base/ui/GridKeys.h"
#include "base/ui/RefusedEntry.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"
#include "station/TDBModule.h"
#include "tools/ToolsData.h"
#include "tools/ui/GridNavigator.h"
#include "tools/ui/ParamsDelegate.h"
#include "tools/ui/ToolsGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

ParamsPanel::ParamsPanel(TDBModule& db, ToolsData& data, Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_db(db), m_data(data), m_prompt(prompt)
{
    setObjectName(QStringLiteral("ParamsPanel"));
    // The column order here must match ParamsDelegate::Column, because the delegate chooses
    // editors and limits by column number.
    m_model = new RowSetModel(&data.qryParams(),
                              {{QStringLiteral("TOOLTYPE_ID"), _("Tool type"), true},
                               {QStringLiteral("PARAMTYPE"), _("Parameter type"), true},
                               {QStringLiteral("NAME"), _("Name"), true},
                               {QStringLiteral("DESCRIPTION"), _("Description"), true},
                               {QStringLiteral("SEQ"), QStringLiteral("SEQ"), true},
                               {QStringLiteral("STRLEN"), _("Length"), true},
                               {QStringLiteral("SUBSET"), QStringLiteral("SUBSET"), true}},
                              this);
    m_view = new ToolsGrid(this);
    m_view->setObjectName(QStringLiteral("ParamsView"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ParamsDelegate(db.qryToolType(), m_view));
    m_view->verticalHeader()->hide();
    // There is one width per model column, seven in all, in the same order. The Description column
    // is then stretched to take the remaining space.
    const int widths[] = {150, 110, 140, 220, 50, 60, 60};
    for (int c = 0; c < 7; ++c)
        m_view->setColumnWidth(c, widths[c]);
    m_view->horizontalHeader()->setSectionResizeMode(ParamsDelegate::Description, QHeaderView::Stretch);
    // A refused value is reported through RefusedEntry::editAgain, and its text is shown as an
    // error by the callback.
    connect(m_model, &RowSetModel::editRefused, this, [this](const QString& text) {
        RefusedEntry::editAgain(m_view, [this, text] { m_prompt.showError(text); });
    });

    m_navigator = new GridNavigator(QStringLiteral("params"), this);
    connect(m_navigator, &GridNavigator::appendClicked, this, &ParamsPanel::NewParameter);
    GridKeys::plusAdds(m_view, [this] { NewParameter(); });
    connect(m_navigator, &GridNavigator::deleteClicked, this, &ParamsPanel::DeleteParameter);
    connect(m_navigator, &GridNavigator::postClicked, this, &ParamsPanel::postPendingEdits);
    connect(m_navigator, &GridNavigator::cancelClicked, this, [this] {
        // The open editor is committed into the row set first, so the cancel that follows also
        // covers the value being typed.
        m_view->commitPendingEdit();
        m_data.qryParams().cancel();
    });

    auto* caption = new QLabel(_("Tool parameters"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_navigator);
}

void ParamsPanel::open()
{
    RowSet& params = m_data.qryParams();
    try {
        // Closing before opening makes the row set be read again even when it is already open. A
        // failure is only shown, and the panel keeps whatever the row set then holds.
        params.close();
        params.open();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}

void ParamsPanel::postPendingEdits()
{
    m_view->postEdits(m_data.qryParams(), m_prompt);
}

void ParamsPanel::NewParameter()
{
    // Nothing is added when no tool type is focused or the focused row is the one for tools
    // without a type.
    if (m_toolType == 0)
        return;
    RowSet& params = m_data.qryParams();
    m_view->commitPendingEdit();
    try {
        params.checkBrowseMode();
        if (!params.isOpen())
            params.open();
        // The highest sequence of the type plus one: the new column comes last.
        int seq = 0;
        // Only the focused type's rows count. Example: SEQ values 1, 2 and 5 give 6 for the new
        // row, and a type already at 32 stays at 32, the top of the Seq range.
        for (int row = 0; row < params.rowCount(); ++row)
            if (params.valueAt(row, QStringLiteral("TOOLTYPE_ID")).toInt() == m_toolType)
                seq = qMax(seq, params.valueAt(row, QStringLiteral("SEQ")).toInt());
        params.append(); // its FID from the generator
        params.setValue(QStringLiteral("TOOLTYPE_ID"), m_toolType);
        params.setValue(QStringLiteral("PARAMTYPE"), QStringLiteral("String"));
        // The default name is "PARAM" followed by the FID the append just gave the row.
        params.setValue(QStringLiteral("NAME"), QStringLiteral("PARAM%1").arg(params.integer(QStringLiteral("FID"))));
        params.setValue(QStringLiteral("SEQ"), qMin(seq + 1, 32));
        params.setValue(QStringLiteral("STRLEN"), 16);
        params.setValue(QStringLiteral("SUBSET"), QStringLiteral("0"));
        // The FID is kept before posting because the post reads the data set again. locate then
        // finds the new row among the rows that were read.
        const int fid = params.integer(QStringLiteral("FID"));
        params.post(); // the tool list of the type gets its column (reading the data set anew)
        params.locate(QStringLiteral("FID"), fid);
    } catch (const FbError& error) {
        // On failure the unposted row is dropped and the grid's focus is left unchanged.
        params.cancel();
        m_prompt.showError(error.text());
        return;
    }
    // The new row's Name cell is focused and opened for editing straight away.
    const QModelIndex index = m_model->index(params.currentRow(), m_model->columnOf(QStringLiteral("NAME")));
    m_view->setCurrentIndex(index);
    m_view->setFocus();
    m_view->edit(index);
}

void ParamsPanel::DeleteParameter()
{
    const QModelIndex current = m_view->currentIndex();
    RowSet& params = m_data.qryParams();
    // An invalid index, or one beyond the row set's rows, leaves nothing to delete.
    if (!current.isValid() || current.row() >= params.rowCount())
        return;
    // A pending edit is committed before the confirmation dialog takes the focus away from the
    // grid.
    m_view->commitPendingEdit();
    if (!m_prompt.confirmOkCancel(_("Delete record?")))
        return;
    try {
        // The row set's current row is moved to the grid's row first, because remove acts on the
        // current row.
        params.setCurrentRow(current.row());
        params.remove();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}
