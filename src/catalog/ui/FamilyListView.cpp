/*
 * Lists the families of the family row set through a RowSetModel and a case-insensitive,
 * locale-aware sort proxy, with buttons, popup actions and shortcuts for new, copy and delete.
 * Renames, new families, copies and deletions each run as one step of the database command
 * history, and an FbError is shown through the prompt. The view shows sorted proxy rows while the
 * row set is addressed by source row, so indexes are mapped both ways, and families are identified
 * by their GENERIC value. currentChanged keeps the row set's current row on the focused family and
 * emits familyChanged only when the focused GENERIC differs from the last one emitted.
 */
#include "catalog/ui/FamilyListView.h"
#include "base/ui/GridKeys.h"

#include "station/CommandHistory.h"

#include <memory>

#include "base/Prompt.h"
#include "catalog/FamilyNames.h"
#include "catalog/ui/CellEditDelegate.h"
#include "catalog/ui/GridEditing.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"
#include "station/TDBModule.h"
#include "base/Translation.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

FamilyListView::FamilyListView(TDBModule& db, Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_db(db), m_prompt(prompt)
{
    m_model = new RowSetModel(&db.qryFamily(), {{QStringLiteral("NAME"), QString(), true}}, this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_sorted->setSortLocaleAware(true);
    // The proxy keeps sorting on column 0, so a renamed or new family takes its sorted place.
    m_sorted->sort(0);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("familyList"));
    m_view->setModel(m_sorted);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a row starts editing its name.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    m_popup = new QMenu(this);
    m_newAction = m_popup->addAction(_("new family"), this, &FamilyListView::NewFamily);
    m_newAction->setObjectName(QStringLiteral("actNewFamily"));
    m_newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    m_copyAction = m_popup->addAction(_("copy family"), this, &FamilyListView::CopyFamilyWithName);
    m_copyAction->setObjectName(QStringLiteral("actCopyFamily"));
    m_copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_deleteAction = m_popup->addAction(_("delete family"), this, &FamilyListView::DeleteFamily);
    m_deleteAction->setObjectName(QStringLiteral("actDeleteFamily"));
    m_deleteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Adding the popup's actions to the view makes their shortcuts work while the list or its
    // editor has focus, not only while the menu is open.
    for (QAction* action : m_popup->actions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_view->addAction(action);
    }
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->exec(m_view->viewport()->mapToGlobal(pos)); });

    m_delegate = new CellEditDelegate(prompt, this);
    m_delegate->setLimit(0, FamilyNames::familyNameLength);
    m_delegate->setColumnName(0, _("family name")); // the list shows no header
    // Two families of one name could not be told apart in the list.
    m_delegate->setCheck(0, [this](const QModelIndex& index, const QString& text) {
        // The edited row is mapped to its source row and skipped, so a family keeping its own name
        // is not a clash.
        const int edited = m_sorted->mapToSource(index).row();
        RowSet& families = m_db.qryFamily();
        QStringList others;
        for (int row = 0; row < families.rowCount(); ++row)
            if (row != edited)
                others << families.valueAt(row, QStringLiteral("NAME")).toString();
        return FamilyNames::TakenNameProblem(text, others);
    });
    m_delegate->setCodec(&db.dbGraficInterface().codec());
    m_delegate->setEditorMenu(m_popup);
    m_view->setItemDelegate(m_delegate);
    GridEditing::showRefusals(m_model, m_view, prompt);
    m_model->setEditRunner([this](const QModelIndex& index, const RowSetModel::EditWork& work) {
        // The name is read before the edit is run, for the history caption. The index's row is
        // used on the row set directly, with no proxy mapping.
        const QString name = m_db.qryFamily().valueAt(index.row(), QStringLiteral("NAME")).toString();
        return m_db.history().run(_("rename of family '%1'").arg(name), work);
    });

    m_newButton = new QPushButton(_("new family"), this);
    m_newButton->setObjectName(QStringLiteral("btnNewFamily"));
    m_copyButton = new QPushButton(_("copy family"), this);
    m_copyButton->setObjectName(QStringLiteral("btnCopyFamily"));
    m_deleteButton = new QPushButton(_("delete family"), this);
    m_deleteButton->setObjectName(QStringLiteral("btnDeleteFamily"));
    m_newButton->setToolTip(_("add a new family"));
    m_copyButton->setToolTip(_("copy the focused family with its models and content under a new name"));
    m_deleteButton->setToolTip(_("delete the focused family"));
    connect(m_newButton, &QPushButton::clicked, this, &FamilyListView::NewFamily);
    GridKeys::plusAdds(m_view, [this] { NewFamily(); });
    connect(m_copyButton, &QPushButton::clicked, this, &FamilyListView::CopyFamilyWithName);
    connect(m_deleteButton, &QPushButton::clicked, this, &FamilyListView::DeleteFamily);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_newButton);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_view);
    // The buttons stand above the list, so Tab moves from the last button into it.
    QWidget::setTabOrder(m_deleteButton, m_view); // the buttons stand above the list

    // After a reset or a removal the current index may be gone; currentChanged then reports
    // GENERIC 0 as the focused family.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &FamilyListView::currentChanged);
    connect(m_sorted, &QAbstractItemModel::modelReset, this, &FamilyListView::currentChanged);
    connect(m_sorted, &QAbstractItemModel::rowsRemoved, this, &FamilyListView::currentChanged);
    // Any data change emits the focused family's name, so captions follow a rename.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this]() {
        if (currentFamily() != 0)
            emit familyRenamed(currentName());
    });
    updateCommands();
}

// 0 stands for "no family focused" here and for every caller.
int FamilyListView::currentFamily() const
{
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return 0;
    return m_db.qryFamily().valueAt(m_sorted->mapToSource(index).row(), QStringLiteral("GENERIC")).toInt();
}

QString FamilyListView::currentName() const
{
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return QString();
    return m_db.qryFamily().valueAt(m_sorted->mapToSource(index).row(), QStringLiteral("NAME")).toString();
}

// A linear search by GENERIC over source rows; -1 when no row carries it.
int FamilyListView::sourceRow(int generic) const
{
    RowSet& families = m_db.qryFamily();
    for (int row = 0; row < families.rowCount(); ++row)
        if (families.valueAt(row, QStringLiteral("GENERIC")).toInt() == generic)
            return row;
    return -1;
}

bool FamilyListView::focusFamily(int generic)
{
    const int row = sourceRow(generic);
    if (row < 0)
        return false;
    // The source row is mapped to its place in the sorted view.
    m_view->setCurrentIndex(m_sorted->mapFromSource(m_model->index(row, 0)));
    return true;
}

void FamilyListView::focusFirst()
{
    if (m_sorted->rowCount() > 0)
        m_view->setCurrentIndex(m_sorted->index(0, 0));
    else
        currentChanged();
}

void FamilyListView::postPendingEdits()
{
    GridEditing::commitEditor(m_view);
    GridEditing::post(m_db.qryFamily(), m_prompt);
}

// The focused family becomes the current row of the family data set, which new models
// take their family from.
void FamilyListView::currentChanged()
{
    const QModelIndex index = m_view->currentIndex();
    if (index.isValid()) {
        try {
            // An error here is shown and the method goes on, so commands and signals still follow
            // the focus.
            m_db.qryFamily().setCurrentRow(m_sorted->mapToSource(index).row());
        } catch (const FbError& error) {
            m_prompt.showError(error.text());
        }
    }
    updateCommands();
    const int generic = currentFamily();
    // Example: a re-sort that leaves GENERIC 12 focused emits nothing; a move to GENERIC 15 emits
    // familyChanged(15, its name). This keeps a reset that keeps the same family from reloading
    // its content.
    if (generic == m_shownFamily)
        return;
    m_shownFamily = generic;
    emit familyChanged(generic, currentName());
}

void FamilyListView::updateCommands()
{
    // Copy and delete need a focused family; new is never disabled here.
    const bool focused = m_view->currentIndex().isValid();
    m_copyAction->setEnabled(focused);
    m_deleteAction->setEnabled(focused);
    m_copyButton->setEnabled(focused);
    m_deleteButton->setEnabled(focused);
}

void FamilyListView::NewFamily()
{
    RowSet& families = m_db.qryFamily();
    // Without a connection or an open row set the command does nothing.
    if (!m_db.isConnected() || !families.isOpen())
        return;
    try {
        // An error from this first check is shown and no family is added, before anything enters
        // the history.
        families.checkBrowseMode();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    const QString name = FamilyNames::NewFamilyName(families.recordCount());
    // The work holds the counter by value, so the GENERIC it reads reaches this method after run
    // returns, wherever the history keeps the work.
    auto made = std::make_shared<int>(0);
    const auto work = [&families, name, made] {
        try {
            families.checkBrowseMode();
            families.append();
            *made = families.integer(QStringLiteral("GENERIC"));
            families.setValue(QStringLiteral("NAME"), name);
            families.post();
        } catch (const FbError&) {
            try {
                families.cancel();
            } catch (const FbError&) {
            }
            throw;
        }
        return true;
    };
    try {
        m_db.history().run(_("new family '%1'").arg(name), work);
        focusFamily(*made);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}

void FamilyListView::CopyFamilyWithName()
{
    const int generic = currentFamily();
    if (generic == 0)
        return;
    RowSet& families = m_db.qryFamily();
    QStringList taken;
    // The names of all rows, the focused one included, count as taken.
    for (int row = 0; row < families.rowCount(); ++row)
        taken << families.valueAt(row, QStringLiteral("NAME")).toString();
    const QString name = FamilyNames::CopyFamilyName(currentName(), taken);
    TDBModule& db = m_db;
    bool copied = false;
    try {
        copied = m_db.history().run(_("copy of family '%1'").arg(currentName()),
                                    [&db, generic, name] { return db.CopyFamily(generic, name); });
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    // Nothing is refocused when run returned false or an error was shown.
    if (!copied)
        return;
    // The copy is the family with the highest id under the new name.
    int copy = 0;
    for (int row = 0; row < families.rowCount(); ++row)
        if (families.valueAt(row, QStringLiteral("NAME")).toString() == name)
            copy = qMax(copy, families.valueAt(row, QStringLiteral("GENERIC")).toInt());
    if (!focusFamily(copy))
        focusFirst();
}

void FamilyListView::DeleteFamily()
{
    if (!m_prompt.confirmOkCancel(_("delete family?")))
        return;
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return;
    RowSet& families = m_db.qryFamily();
    const int generic = currentFamily();
    const auto work = [&families, generic] {
        // The row is found again by GENERIC inside the work, not taken from the current row; if
        // the family is already gone, the work returns false.
        if (!families.locate(QStringLiteral("GENERIC"), generic))
            return false;
        families.remove();
        return true;
    };
    try {
        m_db.history().run(_("deletion of family '%1'").arg(currentName()), work);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    // currentChanged runs whatever the outcome, so focus, buttons and familyChanged follow the
    // list. Because it compares with the family last shown, a second call after rowsRemoved emits
    // nothing new.
    currentChanged();
}
