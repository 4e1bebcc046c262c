/*
 * Shows and edits the models of one family in a two-column grid over the shared qryTotalTyp row
 * set, with a bold caption, a '+' button and a popup. showFamily records the focused family,
 * updates the caption, the '+' button and the empty-grid hint, and reopens the query. Every change
 * (a cell edit through the model's edit runner, NewModel, DeleteModel) goes through runOnFamily,
 * so each becomes one step of the command history tied to the family focused when it ran. Database
 * failures arrive as FbError and are shown through the prompt instead of leaving the grid.
 */
#include "catalog/ui/ModelGrid.h"
#include "base/ui/GridKeys.h"

#include "base/Prompt.h"
#include "catalog/FamilyNames.h"
#include "catalog/ui/CellEditDelegate.h"
#include "catalog/ui/GridEditing.h"
#include "catalog/ui/HintTableView.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"
#include "station/CommandHistory.h"
#include "station/TDBModule.h"
#include "base/Translation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

ModelGrid::ModelGrid(TDBModule& db, Prompt& prompt, QWidget* parent) : QWidget(parent), m_db(db), m_prompt(prompt)
{
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("modelCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);

    // The model reads NAME and BARCODE straight from the module's qryTotalTyp, so whatever reopens
    // that query in TDBModule changes what the grid shows.
    m_model = new RowSetModel(&db.qryTotalTyp(),
                              {{QStringLiteral("NAME"), _("model"), true}, {QStringLiteral("BARCODE"), _("barcode mask"), true}},
                              this);
    m_view = new HintTableView(this);
    m_view->setObjectName(QStringLiteral("modelGrid"));
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    // Rows are the font height plus 8 pixels: a 16-pixel font gives 24-pixel rows.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    // The names are short, the masks up to 64 characters: the mask takes the room.
    m_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    // The same menu is the grid's context menu and, through setEditorMenu, the in-place editors'
    // menu, so both offer the same two commands.
    m_popup = new QMenu(this);
    m_popup->addAction(_("new model"), this, &ModelGrid::NewModel)->setObjectName(QStringLiteral("actNewModel"));
    m_popup->addAction(_("delete model"), this, &ModelGrid::DeleteModel)->setObjectName(QStringLiteral("actDeleteModel"));
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->exec(m_view->viewport()->mapToGlobal(pos)); });

    // The editors get the FamilyNames length limits per column (0 name, 1 mask) and the codec of
    // the database's graphic interface.
    auto* delegate = new CellEditDelegate(prompt, this);
    delegate->setLimit(0, FamilyNames::modelNameLength);
    delegate->setLimit(1, FamilyNames::maskLength);
    delegate->setCodec(&db.dbGraficInterface().codec());
    delegate->setEditorMenu(m_popup);
    m_view->setItemDelegate(delegate);
    GridEditing::showRefusals(m_model, m_view, prompt);
    // Each cell edit runs through runOnFamily, labelled with the row's trimmed name as read before
    // the edit, so it is recorded as a history step on this family.
    m_model->setEditRunner([this](const QModelIndex& index, const RowSetModel::EditWork& work) {
        const QString name = m_db.qryTotalTyp().valueAt(index.row(), QStringLiteral("NAME")).toString().trimmed();
        return runOnFamily(_("edit of model '%1'").arg(name), work);
    });

    m_append = new QToolButton(this);
    m_append->setObjectName(QStringLiteral("btnModelAppend"));
    m_append->setText(QStringLiteral("+"));
    m_append->setToolTip(_("new model"));
    connect(m_append, &QToolButton::clicked, this, &ModelGrid::NewModel);
    // The button and the '+' key both reach NewModel, which returns at once while no family is
    // focused.
    GridKeys::plusAdds(m_view, [this] { NewModel(); });

    auto* top = new QHBoxLayout;
    top->addWidget(m_caption, 1);
    top->addWidget(m_append);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_view);
    QWidget::setTabOrder(m_append, m_view); // the button stands above the grid
    // Starts with no family: empty caption, '+' disabled and the hint asking for a family.
    showFamily(0, QString());
}

void ModelGrid::showFamily(int generic, const QString& name)
{
    m_family = generic;
    setFamilyName(name);
    // A generic of 0 means no family is focused.
    m_append->setEnabled(generic != 0);
    // The invitation to press '+' only where '+' works.
    m_view->setEmptyText(generic != 0 ? _("<press '+' to add new model/barcode for selected family>")
                                      : _("<select a family, or make one with \"new family\">"));
    // Without a connection the query is not reopened and the row set stays as it was.
    if (m_db.isConnected())
        m_db.OpenModels(generic);
}

void ModelGrid::setFamilyName(const QString& name)
{
    // Reads m_family, so showFamily must set it before calling this.
    m_caption->setText(m_family == 0 ? QString() : _("Family: ") + name);
}

void ModelGrid::postPendingEdits()
{
    // The open editor is committed first so its text reaches the row set before post writes the
    // row.
    GridEditing::commitEditor(m_view);
    GridEditing::post(m_db.qryTotalTyp(), m_prompt);
}

// A new model is posted at once (it takes the focused family), then its name is edited.
void ModelGrid::NewModel()
{
    RowSet& models = m_db.qryTotalTyp();
    // Nothing happens without a focused family or with the query closed.
    if (m_family == 0 || !models.isOpen())
        return;
    try {
        // A failure here stops the command before any history step is recorded.
        models.checkBrowseMode();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    // The row is appended with an empty NAME and posted at once; on failure it is cancelled, a
    // failing cancel is ignored, and the original error is rethrown for the handler below.
    const auto work = [&models] {
        try {
            models.append();
            models.setValue(QStringLiteral("NAME"), QString());
            models.post();
        } catch (const FbError&) {
            try {
                models.cancel();
            } catch (const FbError&) {
            }
            throw;
        }
        return true;
    };
    try {
        if (!runOnFamily(_("new model"), work))
            return;
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    // The new row is current after posting; if columnOf finds no NAME column (a negative result),
    // qMax falls back to column 0.
    const QModelIndex index = m_model->index(models.currentRow(), qMax(0, m_model->columnOf(QStringLiteral("NAME"))));
    m_view->setCurrentIndex(index);
    m_view->setFocus();
    m_view->edit(index);
}

void ModelGrid::DeleteModel()
{
    if (!m_prompt.confirmOkCancel(_("delete model?")))
        return;
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return;
    RowSet& models = m_db.qryTotalTyp();
    // The row is remembered by its key column values rather than its row number, so the work can
    // find it again with locate after a reopen.
    const QStringList keys = models.table().keyColumns;
    QVariantList key;
    for (const QString& k : keys)
        key << models.valueAt(index.row(), k);
    const QString name = models.valueAt(index.row(), QStringLiteral("NAME")).toString().trimmed();
    // If the row is no longer there, the work returns false and nothing is removed.
    const auto work = [&models, keys, key] {
        if (!models.locate(keys, key))
            return false;
        models.remove();
        return true;
    };
    try {
        runOnFamily(_("deletion of model '%1'").arg(name), work);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}

bool ModelGrid::runOnFamily(const QString& text, const std::function<bool()>& work)
{
    // A redo works on this family's models, whichever family is shown then; the page shows
    // its own family again once the database went forward.
    const int family = m_family;
    // The work captures the family by value and a pointer to m_family, so a later run compares the
    // family shown then with its own and reopens its own models when they differ or the query is
    // closed.
    TDBModule& db = m_db;
    int* shown = &m_family;
    return m_db.history().run(text, [&db, family, shown, work] {
        if (*shown != family || !db.qryTotalTyp().isOpen())
            db.OpenModels(family);
        // The work's result is the step's result; NewModel stops when it is false.
        return work();
    });
}
