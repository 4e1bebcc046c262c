/*
 * A tab page that places the family list and models grid, the family content with the barcode grid
 * and barcode tester, and the catalog list in three splitter columns, and wires them together.
 * Focusing a family sets m_currentFamily, which drives the captions, the content, the models grid
 * and the tester; the focused content row drives the barcode grid. Adding, removing, clearing and
 * moving content run as named commands through m_db.history(). RefreshFamilyContent then reads the
 * content again and picks the row to focus from a sequence number. A family id of 0 or below
 * counts as none.
 */
#include "catalog/ui/FamiliesPage.h"

#include "catalog/CatalogLevels.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"

#include "base/Prompt.h"
#include "catalog/FamilyContent.h"
#include "catalog/ui/BarcodeGrid.h"
#include "catalog/ui/BarcodeTester.h"
#include "catalog/ui/CatalogListView.h"
#include "catalog/ui/FamilyContentModel.h"
#include "catalog/ui/FamilyContentView.h"
#include "catalog/ui/FamilyListView.h"
#include "catalog/ui/ModelGrid.h"
#include "station/TDBModule.h"
#include "base/Translation.h"

#include <memory>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

FamiliesPage::FamiliesPage(TDBModule& db, Prompt& prompt, QWidget* parent)
    : TabPage(parent), m_db(db), m_prompt(prompt)
{
    m_families = new FamilyListView(db, prompt);
    m_models = new ModelGrid(db, prompt);
    m_barcodes = new BarcodeGrid(db, prompt);
    m_catalog = new CatalogListView(db, prompt);

    // The family content with its buttons.
    auto* contentBox = new QWidget;
    m_contentCaption = new QLabel(contentBox);
    m_contentCaption->setObjectName(QStringLiteral("contentCaption"));
    QFont bold = m_contentCaption->font();
    bold.setBold(true);
    m_contentCaption->setFont(bold);
    m_content = new FamilyContentModel(this);
    m_contentView = new FamilyContentView(contentBox);
    m_contentView->setContentModel(m_content);
    m_expand = new QToolButton(contentBox);
    m_expand->setObjectName(QStringLiteral("btnExpandAll"));
    // Worded buttons: a bare '+' beside the content reads as "add".
    m_expand->setText(_("expand all"));
    m_collapse = new QToolButton(contentBox);
    m_collapse->setObjectName(QStringLiteral("btnCollapseAll"));
    m_collapse->setText(_("collapse all"));
    m_expand->setEnabled(false); // until a content with groups is shown
    m_collapse->setEnabled(false);
    m_clear = new QPushButton(_("delete family content"), contentBox);
    m_clear->setObjectName(QStringLiteral("btnClearFamily"));
    m_remove = new QPushButton(_("delete"), contentBox);
    m_remove->setObjectName(QStringLiteral("btnRemoveFromFamily"));
    m_expand->setToolTip(_("show the jobs of every group in the content"));
    m_collapse->setToolTip(_("show the groups of the content closed"));
    m_clear->setToolTip(_("take every job and group out of the focused family"));
    m_remove->setToolTip(_("take the focused job or group out of the family"));
    auto* contentButtons = new QHBoxLayout;
    contentButtons->addWidget(m_expand);
    contentButtons->addWidget(m_collapse);
    contentButtons->addStretch();
    contentButtons->addWidget(m_remove);
    contentButtons->addWidget(m_clear);
    auto* contentLayout = new QVBoxLayout(contentBox);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_contentCaption);
    contentLayout->addWidget(m_contentView);
    contentLayout->addLayout(contentButtons);

    // Room where the texts are long: the models' masks (up to 64 characters) get the widest
    // column, the content and the catalog list hold short names.
    auto* left = new QSplitter(Qt::Vertical);
    left->setObjectName(QStringLiteral("familySplitter"));
    left->addWidget(m_families);
    left->addWidget(m_models);
    // When the window grows, the extra room is shared by stretch factor; for example, 120 extra
    // pixels across the three columns (5:4:3) go 50, 40 and 30.
    left->setStretchFactor(0, 2);
    left->setStretchFactor(1, 3);
    auto* middle = new QSplitter(Qt::Vertical);
    middle->setObjectName(QStringLiteral("contentSplitter"));
    middle->addWidget(contentBox);
    middle->addWidget(m_barcodes);
    m_tester = new BarcodeTester(db);
    middle->addWidget(m_tester); // below "Hints to barcode mask"
    middle->setStretchFactor(0, 3);
    middle->setStretchFactor(1, 2);
    auto* columns = new QSplitter(Qt::Horizontal, this);
    columns->setObjectName(QStringLiteral("familiesSplitter"));
    // No column can be dragged down to zero width.
    columns->setChildrenCollapsible(false);
    columns->addWidget(left);
    columns->addWidget(middle);
    columns->addWidget(m_catalog);
    columns->setStretchFactor(0, 5);
    columns->setStretchFactor(1, 4);
    columns->setStretchFactor(2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(columns);
    // Tab goes column by column, each from top to bottom, as the tab is read.
    QWidget::setTabOrder(m_families, m_models);
    QWidget::setTabOrder(m_models, contentBox);
    QWidget::setTabOrder(contentBox, m_barcodes);
    QWidget::setTabOrder(m_barcodes, m_tester);
    QWidget::setTabOrder(m_tester, m_catalog);

    connect(m_families, &FamilyListView::familyChanged, this, &FamiliesPage::familyChanged);
    connect(m_families, &FamilyListView::familyRenamed, this, &FamiliesPage::setCaptions);
    connect(m_expand, &QToolButton::clicked, this, &FamiliesPage::ExpandAll);
    connect(m_collapse, &QToolButton::clicked, this, &FamiliesPage::CollapseAll);
    connect(m_clear, &QPushButton::clicked, this, &FamiliesPage::ClearFamily);
    connect(m_remove, &QPushButton::clicked, this, &FamiliesPage::RemoveFromFamily);
    connect(m_contentView, &FamilyContentView::removeRequested, this, &FamiliesPage::RemoveFromFamily);
    connect(m_contentView, &FamilyContentView::openJob, this, &FamiliesPage::openJob);
    connect(m_contentView, &FamilyContentView::moveRequested, this, &FamiliesPage::MoveInFamily);
    // A catalog row dropped on the content goes through catalogRowDropped, which reuses the add
    // path of the catalog's own button.
    connect(m_contentView, &FamilyContentView::catalogRowDropped, this, &FamiliesPage::catalogRowDropped);
    connect(m_contentView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FamiliesPage::contentFocusChanged);
    connect(m_catalog, &CatalogListView::addRequested, this, &FamiliesPage::AddToFamily);
    // The captions start empty, before any family is known.
    setCaptions(QString());
}

void FamiliesPage::postPendingEdits()
{
    // Each grid posts its own pending edits; without a connection nothing is posted.
    if (!m_db.isConnected())
        return;
    m_families->postPendingEdits();
    m_models->postPendingEdits();
    m_barcodes->postPendingEdits();
}

void FamiliesPage::pageEntered()
{
    if (!m_db.isConnected())
        return;
    // The content and the catalog list are read again each time the page is shown.
    RefreshFamilyContent();
    m_catalog->reload();
}

void FamiliesPage::databaseOpened()
{
    m_currentFamily = -1; // whatever is focused now counts as a change
    // Focusing the first family and reloading the catalog bring the page up to date with the newly
    // opened database.
    m_families->focusFirst();
    m_catalog->reload();
}

bool FamiliesPage::focusFamily(int generic)
{
    return m_families->focusFamily(generic);
}

void FamiliesPage::familyChanged(int generic, const QString& name)
{
    m_currentFamily = generic;
    // The tester, captions, content and models grid all follow the new family; -1 asks the content
    // refresh for a sequence-based focus instead of keeping the old entry.
    m_tester->setFocusedFamily(generic);
    setCaptions(name);
    RefreshFamilyContent(-1);
    m_models->showFamily(generic, name);
}

void FamiliesPage::setCaptions(const QString& familyName)
{
    // The content caption appears only for a positive family id; the models grid gets the name in
    // every case.
    const bool focused = m_currentFamily > 0;
    m_contentCaption->setText(focused ? _("Family: ") + familyName + _(" (content)") : QString());
    m_models->setFamilyName(familyName);
}

void FamiliesPage::RefreshFamilyContent(int focusSeq)
{
    if (!m_db.isConnected())
        return;
    // The -1 used for "no family yet" is clamped to 0 before reading.
    const int family = qMax(0, m_currentFamily);
    const QModelIndex before = m_contentView->currentIndex();
    // A focused member inside a group is mapped to its group row, so focusedPart is always a
    // top-level entry's id.
    const QModelIndex top = before.parent().isValid() ? before.parent() : before;
    const int focusedPart = top.isValid() ? top.data(FamilyContentModel::PartRole).toInt() : 0;
    // The blocker stays in place until the method returns, so neither the reset nor
    // setCurrentIndex fires contentFocusChanged; it is called once at the end instead.
    const QSignalBlocker blocker(m_contentView->selectionModel());
    // Reading takes empty groups out of the family: that follows from the last command.
    QVector<FamilyContentRow> rows;
    m_db.history().runAsPartOfLastStep([&] { rows = FamilyContent::Read(m_db, family); });
    m_content->setRows(rows);
    QModelIndex focus;
    // With focusSeq 0, the entry focused before keeps the focus if it is still there. Otherwise
    // the row is found by sequence, with 0 passed on as -1. For example, after removing sequence
    // 3, passing 3 focuses whatever row indexBySequence(3) returns.
    if (focusSeq == 0 && focusedPart != 0)
        focus = m_content->indexOfPart(focusedPart);
    if (!focus.isValid())
        focus = m_content->indexBySequence(focusSeq == 0 ? -1 : focusSeq);
    if (focus.isValid())
        m_contentView->setCurrentIndex(focus);
    m_clear->setEnabled(m_content->rowCount() > 0);
    m_remove->setEnabled(m_content->rowCount() > 0);
    bool groups = false; // something to expand
    // The search stops at the first top-level row that has children.
    for (int row = 0; row < m_content->rowCount() && !groups; ++row)
        groups = m_content->rowCount(m_content->index(row, 0)) > 0;
    m_expand->setEnabled(groups);
    m_collapse->setEnabled(groups);
    // The hint in the empty content appears only while a family is focused.
    m_contentView->setEmptyText(
        family > 0 ? _("<drag jobs and groups here from the job catalog, or select one there and press "
                       "\"add to family\">")
                   : QString());
    contentFocusChanged();
}

// The barcode grid follows the focused entry in either level.
void FamiliesPage::contentFocusChanged()
{
    const QModelIndex index = m_contentView->currentIndex();
    // The id and the name come from the focused row at either level, the name from column 1.
    const int part = index.isValid() ? index.data(FamilyContentModel::PartRole).toInt() : 0;
    const QString name = index.isValid() ? index.siblingAtColumn(1).data().toString() : QString();
    m_barcodes->showEntry(part, qMax(0, m_currentFamily), name);
}

void FamiliesPage::AddToFamily()
{
    int part = 0;
    QString name;
    // Adding needs a positive family and a focused catalog entry row, not the caption row.
    if (m_currentFamily <= 0 || !m_catalog->focusedEntry(part, name))
        return;
    const int family = m_currentFamily;
    // If the work never runs, NoFamily makes the switch below return without a message.
    auto result = std::make_shared<FamilyContent::AddResult>(FamilyContent::AddResult::NoFamily);
    auto added = std::make_shared<int>(0);
    auto failure = std::make_shared<QString>();
    TDBModule& db = m_db;
    // Values and shared pointers only, apart from db, so the history can run the work again later.
    // Its answer is true only when the entry was added.
    const auto work = [&db, family, part, name, result, added, failure] {
        *result = FamilyContent::Add(db, family, part, name, added.get(), failure.get());
        return *result == FamilyContent::AddResult::Added;
    };
    try {
        m_db.history().run(_("adding of '%1' to family '%2'").arg(name, m_families->currentName()), work);
    } catch (const FbError& caught) {
        *result = FamilyContent::AddResult::Failed;
        *failure = caught.text();
    }
    const int position = *added;
    const QString error = *failure;
    switch (*result) {
    case FamilyContent::AddResult::NameMissing:
        m_prompt.showMessage(_("name is missing!"));
        return;
    case FamilyContent::AddResult::AlreadyThere:
        m_prompt.showMessage(_("group already exists !"));
        return;
    case FamilyContent::AddResult::Failed:
        m_prompt.showError(error);
        return;
    case FamilyContent::AddResult::NoFamily:
        return;
    case FamilyContent::AddResult::Added:
        break;
    }
    // The content is read again with the focus on the position Add reported.
    RefreshFamilyContent(position);
}

// A catalog row dropped on the content: its row is the focused one of the catalog list.
void FamiliesPage::catalogRowDropped(int part)
{
    // The entry is added only when the part is found among the catalog's entry rows; focusing it
    // makes it the entry AddToFamily reads.
    if (!m_catalog->focusPart(part))
        return;
    AddToFamily();
}

void FamiliesPage::RemoveFromFamily()
{
    const QModelIndex index = m_contentView->currentIndex();
    // Rows marked as members, shown inside a group, cannot be removed on their own; only top-level
    // entries can.
    if (!index.isValid() || index.data(FamilyContentModel::IsMemberRole).toBool())
        return;
    if (!m_prompt.confirmOkCancel(_("Delete item?")))
        return;
    // The sequence is read before the command runs, so afterwards the focus goes to the row that
    // now holds that number, if any.
    const int seq = index.data(FamilyContentModel::SeqRole).toInt();
    const int family = m_currentFamily;
    const int part = index.data(FamilyContentModel::PartRole).toInt();
    TDBModule& db = m_db;
    const QString text = _("removal of '%1' from family '%2'")
                             .arg(index.siblingAtColumn(1).data().toString(), m_families->currentName());
    // Removal is the same database call as a move, with target sequence 0.
    runCommand(text, [&db, family, part] { return db.ChangePartSeqInFamily(family, part, 0); });
    RefreshFamilyContent(seq);
}

void FamiliesPage::ClearFamily()
{
    // With no content there is nothing to confirm.
    if (m_content->rowCount() == 0)
        return;
    if (!m_prompt.confirmOkCancel(_("delete all?")))
        return;
    const int family = m_currentFamily;
    auto failure = std::make_shared<QString>();
    TDBModule& db = m_db;
    runCommand(_("emptying of family '%1'").arg(m_families->currentName()), [&db, family, failure] {
        FamilyContent::Read(db, family); // the content data set shows this family's rows
        return FamilyContent::Clear(db, failure.get());
    });
    // Clear reports its problem through failure, which is shown after the command whatever the
    // history answered.
    if (!failure->isEmpty())
        m_prompt.showError(*failure);
    RefreshFamilyContent(-1);
}

void FamiliesPage::MoveInFamily(int part, int targetSeq)
{
    const QModelIndex dragged = m_content->indexOfPart(part);
    // Nothing happens without a family, for a part not in the content, for a target of 0 or below,
    // or for a drop onto the entry's own sequence.
    if (m_currentFamily <= 0 || !dragged.isValid() || targetSeq <= 0
        || dragged.data(FamilyContentModel::SeqRole).toInt() == targetSeq)
        return;
    const int family = m_currentFamily;
    TDBModule& db = m_db;
    runCommand(_("move of '%1' in family '%2'").arg(dragged.siblingAtColumn(1).data().toString(), m_families->currentName()),
               [&db, family, part, targetSeq] { return db.ChangePartSeqInFamily(family, part, targetSeq); });
    RefreshFamilyContent(targetSeq);
}

void FamiliesPage::ExpandAll()
{
    m_contentView->expandAll();
}

void FamiliesPage::CollapseAll()
{
    m_contentView->collapseAll();
}

void FamiliesPage::openJob(int part)
{
    // Opening a job does nothing until m_editJob has been set.
    if (m_editJob)
        m_editJob(part);
}

bool FamiliesPage::runCommand(const QString& text, const CommandHistory::Work& work)
{
    // Database errors are shown and answered as false; other exceptions pass through.
    try {
        return m_db.history().run(text, work);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return false;
    }
}

void FamiliesPage::catalogRestored()
{
    if (!m_db.isConnected())
        return;
    KeepExistingLevels(m_db.catalogLevels);
    const int family = m_families->currentFamily();
    // The focused top-level id is taken before the reopen, because the content rows are built
    // again.
    const QModelIndex focused = m_contentView->currentIndex();
    const QModelIndex top = focused.parent().isValid() ? focused.parent() : focused;
    const int contentPart = top.isValid() ? top.data(FamilyContentModel::PartRole).toInt() : 0;
    try {
        // A failed reopen is shown, and the method still goes on refocusing and re-reading.
        m_db.qryFamily().reopen();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    // The previous family is focused again by id; if there was none or it is gone, the first
    // family is focused.
    if (family == 0 || !m_families->focusFamily(family))
        m_families->focusFirst();
    // Everything of the focused family is read again, its focused entry stays focused.
    const int now = m_families->currentFamily();
    // The page's family is set straight from the list, and each part that follows the family is
    // then updated here.
    m_currentFamily = now;
    setCaptions(m_families->currentName());
    m_models->showFamily(now, m_families->currentName());
    RefreshFamilyContent(-1);
    // The entry focused before the restore is focused again by id, and the barcode grid is updated
    // for it directly.
    if (contentPart != 0) {
        const QModelIndex again = m_content->indexOfPart(contentPart);
        if (again.isValid()) {
            m_contentView->setCurrentIndex(again);
            contentFocusChanged();
        }
    }
    // The catalog list is read last, after the levels have been trimmed.
    m_catalog->reload();
}
