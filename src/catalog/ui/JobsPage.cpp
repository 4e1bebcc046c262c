// The Jobs tab: layout, the focus between the cards, the level query and the property
// card, the tab's life with the main window, the clipboard and the card popup.
#include "catalog/ui/JobsPage.h"
#include "base/ui/RefusedEntry.h"

#include "catalog/CatalogClipboard.h"
#include "catalog/CatalogLevels.h"

#include "base/Prompt.h"
#include "base/ui/Palette.h"
#include "pictures/CardPictureFiles.h"
#include "pictures/ThumbnailCache.h"
#include "catalog/CardPictureKeys.h"
#include "catalog/ui/CardDelegate.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardPixmapCache.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/PropertyCard.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "jobeditor/ui/JobSheetCommand.h"
#include "station/CommandHistory.h"
#include "station/TDBModule.h"
#include "base/Translation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStringList>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A button in the colour of its kind of entry; disabled it loses the colour and looks like
// every other disabled button.
QString buttonStyle(const QColor& colour)
{
    return QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; border-radius: 3px; padding: 4px 14px; }"
                          "QPushButton:pressed { background-color: %2; }"
                          "QPushButton:disabled { background-color: palette(button); border-color: palette(mid);"
                          " color: palette(mid); }")
        .arg(colour.name(), colour.darker(125).name());
}

} // namespace

JobsPage::JobsPage(TDBModule& db, Prompt& prompt, TNameDialogForm& nameDialog, TEditForm& editForm, QWidget* parent)
    : TabPage(parent), m_db(db), m_prompt(prompt), m_nameDialog(nameDialog), m_editForm(editForm),
      m_pictures(std::make_unique<CardPixmapCache>([&db](int part) { return db.thumbnailCache().picture(part); })),
      m_cardKeys(std::make_unique<CardPictureKeys>(db)), m_cardFiles(std::make_unique<CardPictureFiles>())
{
    // A stored picture that changed (or is first seen) may be held whole from before.
    m_cardKeys->setChangeReport([this](int part) {
        if (!m_db.thumbnailCache().isPinned(part))
            m_db.thumbnailCache().remove(part);
        m_pictures->invalidate(part);
    });
    m_pictures->setDiskCache(m_cardKeys.get(), m_cardFiles.get(),
                             [&db](int part) { return db.thumbnailCache().isPinned(part); });
    m_model = new CardModel(&db.qryPart(), this);
    m_cards = new CardView(m_model, *m_pictures);
    m_properties = new PropertyCard;
    buildLayout();
    buildPopup();

    m_model->setRename([this](int part, const QString& name) { return renameEntry(part, name, true); });
    m_cards->cardDelegate()->setNameCheck([this](const QModelIndex&, const QString& name) { return acceptNewName(name); });
    connect(m_cards->cardDelegate(), &CardDelegate::drawingFailed, this, &JobsPage::showDrawingFailure,
            Qt::QueuedConnection);
    connect(m_model, &RowSetModel::editRefused, this, [this](const QString& text) {
        RefusedEntry::editAgain(m_cards, [this, text] { m_prompt.showError(text); });
    });
    m_cards->setDropHandler([this](const QMimeData* data, int row) { return dropOnCardView(data, row); });
    connect(m_cards, &CardView::openRequested, this, [this](int) { OpenCatalogEntry(); });
    connect(m_cards, &CardView::popupRequested, this, [this](int row, const QPoint& at) {
        if (QMenu* menu = prepareCardPopup(row))
            menu->popup(at);
    });
    connect(m_cards->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { viewRowChanged(current.isValid() ? current.row() : -1); });
    connect(&db.qryPart(), &RowSet::currentChanged, this, &JobsPage::levelRowChanged);
    // Through a server the level query reads the picture keys of its first cards: they are
    // taken as the level is read, before anything can change a picture.
    connect(&db.qryPart(), &RowSet::rowsRead, this,
            [this] { m_pictures->keysRead(m_cardKeys->takeFromLevel(m_db.qryPart())); });
    connect(&db.qryPart(), &RowSet::restUnread, this, [this](const QString& error) { m_prompt.showError(error); });
    connect(&db.qryPart(), &RowSet::rowsReset, this, [this] {
        // Entering a level shows what the database holds now, changed by others too.
        m_pictures->recheck();
        levelRowChanged(m_db.qryPart().currentRow());
    });

    // Pictures are read while cards are painted: the entries whose picture cannot be read
    // are told once per open, those found together in one message after the painting.
    db.thumbnailCache().setFailureReport([this](int part, const QString& error) { pictureUnreadable(part, error); });

    connect(m_properties, &PropertyCard::nameEdited, this, &JobsPage::propertyNameEdited);
    connect(m_properties, &PropertyCard::seqEdited, this, &JobsPage::propertySeqEdited);
    connect(m_properties, &PropertyCard::selectableEdited, this, &JobsPage::selectableEdited);
    connect(m_properties, &PropertyCard::totalProcessingEdited, this, &JobsPage::totalProcessingEdited);
}

JobsPage::~JobsPage()
{
    m_db.thumbnailCache().setFailureReport({});
}

void JobsPage::buildLayout()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(6);

    m_topBar = new QHBoxLayout;
    m_topBar->setSpacing(6);
    m_up = new QToolButton;
    m_up->setObjectName(QStringLiteral("TopLevelButton"));
    m_up->setArrowType(Qt::UpArrow);
    m_up->setText(_("up"));
    m_up->setAccessibleName(_("up"));
    m_up->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_up->setEnabled(false);
    m_up->setToolTip(_("back to the group above"));
    m_path = new QLineEdit;
    m_path->setObjectName(QStringLiteral("TopLevelEdit"));
    m_path->setReadOnly(true);
    m_path->setFocusPolicy(Qt::ClickFocus);
    m_path->setMinimumWidth(200);
    m_newGroup = new QPushButton(_("new group"));
    m_newGroup->setObjectName(QStringLiteral("btnNewGroup"));
    m_newGroup->setStyleSheet(buttonStyle(Palette::group()));
    m_newGroup->setToolTip(_("add a new group at the end of this level (groups are made in the top level only)"));
    m_newJob = new QPushButton(_("new job"));
    m_newJob->setObjectName(QStringLiteral("btnNewJob"));
    m_newJob->setStyleSheet(buttonStyle(Palette::job()));
    m_newJob->setToolTip(_("add a new job at the end of this level"));
    // "cut" looks like a drop-down button but has no menu: opening it cuts a job.
    m_cut = new QToolButton;
    m_cut->setObjectName(QStringLiteral("btnCut"));
    m_cut->setText(_("cut") + QStringLiteral("  \u25BE"));
    m_cut->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_cut->setMinimumHeight(m_newJob->sizeHint().height());
    m_cut->setToolTip(_("take the focused job out of this group and onto the clipboard"));
    m_clipboardArea = new QWidget;
    m_clipboardArea->setObjectName(QStringLiteral("clipboardArea"));
    m_clipboardArea->setMinimumWidth(240);

    m_topBar->addWidget(m_up);
    m_topBar->addWidget(m_path, 1);
    m_topBar->addSpacing(8);
    m_topBar->addWidget(m_newGroup);
    m_topBar->addWidget(m_newJob);
    m_topBar->addWidget(m_cut);
    m_topBar->addSpacing(8);
    m_topBar->addWidget(m_clipboardArea);
    page->addLayout(m_topBar);

    m_body = new QSplitter(Qt::Horizontal);
    m_body->setObjectName(QStringLiteral("jobsBody"));
    m_body->setChildrenCollapsible(false);
    m_properties->setMinimumWidth(270);
    m_properties->setMaximumWidth(360);
    m_picturePanel = new QWidget;
    m_picturePanel->setObjectName(QStringLiteral("picturePanelSlot"));
    m_picturePanel->hide();
    m_body->addWidget(m_cards);
    m_body->addWidget(m_properties);
    m_body->addWidget(m_picturePanel);
    m_body->setStretchFactor(0, 1);
    m_body->setStretchFactor(1, 0);
    m_body->setStretchFactor(2, 0);
    page->addWidget(m_body, 1);

    connect(m_up, &QToolButton::clicked, this, &JobsPage::TopLevelButtonClick);
    connect(m_newGroup, &QPushButton::clicked, this, &JobsPage::AddNewGroupClick);
    connect(m_newJob, &QPushButton::clicked, this, &JobsPage::NewJobClick);
    connect(m_cut, &QToolButton::clicked, this, &JobsPage::CutButtonClick);
}

void JobsPage::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("cardPopup"));
    m_popCopyToClipboard = m_popup->addAction(_("copy to clipboard"));
    m_popCopyToClipboard->setObjectName(QStringLiteral("popCopyToClipboard"));
    m_popCopy = m_popup->addAction(_("copy"));
    m_popCopy->setObjectName(QStringLiteral("popCopy"));
    m_popChangeImage = m_popup->addAction(_("change image"));
    m_popChangeImage->setObjectName(QStringLiteral("popChangeImage"));
    m_popCut = m_popup->addAction(_("cut"));
    m_popCut->setObjectName(QStringLiteral("popCut"));
    // A job's sheet, or one file of the sheets of every job of a group.
    QMenu* sheets = JobSheetCommand::makeMenu(
        m_popup,
        [this] {
            if (m_popupPart != 0)
                JobSheetCommand(m_db, m_prompt, m_db.settings(), this).saveEntry(m_popupPart);
        },
        [this] {
            if (m_popupPart != 0)
                JobSheetCommand(m_db, m_prompt, m_db.settings(), this).printEntry(m_popupPart);
        });
    sheets->setTitle(_("job sheet…"));
    m_popup->addSeparator();
    m_popup->addMenu(sheets)->setObjectName(QStringLiteral("popJobSheet"));

    connect(m_popCopyToClipboard, &QAction::triggered, this, [this] {
        if (m_popupPart == 0)
            return;
        if (copyToClipboardHook) {
            copyToClipboardHook(m_popupPart);
            return;
        }
        const int row = m_model->rowOfPart(m_popupPart);
        if (row >= 0)
            setClipboard(m_popupPart, m_model->index(row, 0).data(CardModel::IsJobRole).toBool() ? 1 : 0);
    });
    connect(m_popCopy, &QAction::triggered, this, [this] {
        if (m_popupPart != 0)
            emit copyRequested(m_popupPart);
    });
    connect(m_popChangeImage, &QAction::triggered, this, [this] {
        if (m_popupPart != 0)
            emit changeImageRequested(m_popupPart);
    });
    connect(m_popCut, &QAction::triggered, this, [this] { RemoveFromLevel(false); });
}

QMenu* JobsPage::prepareCardPopup(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    const QModelIndex card = m_model->index(row, m_model->nameColumn());
    m_popupPart = card.data(CardModel::PartRole).toInt();
    m_popChangeImage->setVisible(card.data(CardModel::IsJobRole).toBool());
    return m_popup;
}

void JobsPage::setClipboardArea(QWidget* area)
{
    if (!area || area == m_clipboardArea)
        return;
    QWidget* old = m_clipboardArea;
    m_topBar->replaceWidget(old, area);
    m_clipboardArea = area;
    old->deleteLater();
}

void JobsPage::setPicturePanel(QWidget* panel)
{
    if (!panel || panel == m_picturePanel)
        return;
    QWidget* old = m_picturePanel;
    m_body->replaceWidget(m_body->indexOf(old), panel);
    m_picturePanel = panel;
    old->deleteLater();
}

void JobsPage::addTopBarWidget(QWidget* widget)
{
    m_topBar->insertWidget(m_topBar->indexOf(m_clipboardArea) - 1, widget);
}

RowSet& JobsPage::level() const
{
    return m_db.qryPart();
}

// ------------------------------------------------------------------ state

QString JobsPage::pathText() const
{
    QStringList names;
    for (auto it = m_db.partsLevels.crbegin(); it != m_db.partsLevels.crend(); ++it)
        names << it->name;
    return names.join(QLatin1Char('\\'));
}

int JobsPage::currentLevel() const
{
    return m_db.partsLevels.empty() ? 0 : m_db.partsLevels.front().part;
}

int JobsPage::focusedRow() const
{
    const RowSet& rows = level();
    if (!rows.isOpen() || rows.state() == RowSet::State::Insert)
        return -1;
    const int row = rows.currentRow();
    return row >= 0 && row < rows.rowCount() ? row : -1;
}

int JobsPage::focusedPart() const
{
    const int row = focusedRow();
    return row < 0 ? 0 : level().valueAt(row, QStringLiteral("PART")).toInt();
}

void JobsPage::setClipboard(int part, int isJob)
{
    m_clipboard = part;
    m_clipboardIsJob = part == 0 ? 0 : isJob;
    emit clipboardChanged(part);
}

void JobsPage::pictureChanged(int part)
{
    m_pictures->invalidate(part);
    m_cards->viewport()->update();
}

void JobsPage::showLevel()
{
    m_path->setText(pathText());
    m_up->setEnabled(m_db.partsLevels.size() > 1);
    // Groups hold jobs: a group is made in the top level only, and nothing deeper than a
    // group's jobs.
    const size_t depth = m_db.partsLevels.size();
    m_newGroup->setEnabled(m_db.isConnected() && depth == 1);
    m_newJob->setEnabled(m_db.isConnected() && depth >= 1 && depth <= 2);
}

void JobsPage::reloadLevel(int focusPart)
{
    m_db.OpenCurrentLevel();
    if (focusPart != 0)
        m_db.LocatePart(focusPart);
    showLevel();
}

// ------------------------------------------------------------------ focus

// The level query moved (opened, located, appended): the view and the property card follow.
void JobsPage::levelRowChanged(int row)
{
    if (m_syncing)
        return;
    QScopedValueRollback guard(m_syncing, true);
    const int shown = row >= 0 && row < m_model->rowCount() && level().state() != RowSet::State::Insert ? row : -1;
    m_cards->setCurrentIndex(shown >= 0 ? m_model->index(shown, m_model->nameColumn()) : QModelIndex());
    if (shown >= 0)
        m_cards->scrollTo(m_model->index(shown, m_model->nameColumn()));
    showProperties();
}

// The user focused another card: the level query follows.
void JobsPage::viewRowChanged(int row)
{
    if (m_syncing || row < 0)
        return;
    QScopedValueRollback guard(m_syncing, true);
    try {
        level().setCurrentRow(row);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    showProperties();
}

void JobsPage::showProperties()
{
    PropertyCard::Values values;
    const int row = focusedRow();
    int part = 0;
    bool isJob = false;
    if (row >= 0) {
        const RowSet& rows = level();
        values.present = true;
        part = rows.valueAt(row, QStringLiteral("PART")).toInt();
        values.name = rows.valueAt(row, QStringLiteral("SHORT")).toString();
        values.seq = rows.valueAt(row, QStringLiteral("SEQ")).toInt();
        values.node = rows.valueAt(row, QStringLiteral("NODE"));
        values.selectable = rows.valueAt(row, QStringLiteral("TYP")).toInt() != 0;
        values.totalProcessing = rows.valueAt(row, QStringLiteral("EXTENDED")).toInt() != 0;
        values.recordNumber = m_db.CountParents(part);
        // Later edits of the listing act on this link.
        m_db.LocateSeqPart(currentLevel(), part);
        isJob = values.node.isNull() || values.node.toInt() != 0;
    }
    m_properties->showValues(values);
    emit focusedEntryChanged(part, isJob);
}

void JobsPage::showDrawingFailure(const QString& text)
{
    // One message per failure, not one per repaint.
    if (text == m_lastDrawingFailure)
        return;
    m_lastDrawingFailure = text;
    m_prompt.showError(text);
}

void JobsPage::pictureUnreadable(int part, const QString& error)
{
    if (m_unreadable.add(part, error))
        showUnreadablePicturesLater();
}

// Not from inside painting: the box waits for the event loop. Entries found while it is
// shown come in the next one.
void JobsPage::showUnreadablePicturesLater()
{
    if (m_unreadableShowing)
        return;
    m_unreadableShowing = true;
    QTimer::singleShot(0, this, [this] {
        const QString text = m_unreadable.takeMessage();
        if (!text.isEmpty())
            m_prompt.showError(text);
        m_unreadableShowing = false;
        if (m_unreadable.hasPending())
            showUnreadablePicturesLater();
    });
}

// ------------------------------------------------------------------ life with the main window

void JobsPage::rebuildMosaicIfChanged()
{
    const int group = currentLevel();
    if (!m_catalogChanged || group == 0 || !level().isOpen())
        return;
    // The group's picture follows from its members: it belongs to the last command, so the
    // history holds and an undo takes it back together with that command.
    m_db.history().runAsPartOfLastStep([this, group] { m_db.ComposeGroupThumbnail(group, level()); });
    m_pictures->invalidate(group);
}

void JobsPage::postPendingEdits()
{
    m_cards->endEdit();
    try {
        m_db.qrySEQPart().checkBrowseMode();
    } catch (const FbError&) {
        // a pending link edit that fails is dropped
    }
    if (m_db.partsLevels.size() > 1)
        rebuildMosaicIfChanged();
}

void JobsPage::pageEntered()
{
    showLevel();
    emit entered();
}

void JobsPage::setCardPictureFolder(const QString& folder, qint64 byteLimit)
{
    m_cardFiles = std::make_unique<CardPictureFiles>(folder, byteLimit);
    m_pictures->clear(); // drawn anew, and kept in the new folder
    m_pictures->setDiskCache(m_cardKeys.get(), m_cardFiles.get(),
                             [this](int part) { return m_db.thumbnailCache().isPinned(part); });
}

void JobsPage::databaseClosing()
{
    m_cardKeys->clear();
    emit databaseSwitching();
}

void JobsPage::databaseOpened()
{
    m_model->forgetSaved();
    m_unreadable.clear();
    m_pictures->clear();
    m_cardKeys->clear();
    m_lastDrawingFailure.clear();
    m_db.OpenCurrentLevel();
    m_db.RefreshRecycleBin();
    showLevel();
    emit levelChanged();
}

void JobsPage::catalogRestored()
{
    if (!m_db.isConnected())
        return;
    const int focused = focusedPart();
    m_cards->endEdit();
    KeepExistingLevels(m_db.partsLevels);
    if (m_clipboard != 0 && !CatalogCommands::EntryExists(m_db, m_clipboard))
        clearClipboard();
    // Pictures of entries may have gone back too (a group's mosaic, a new entry's first one).
    m_db.thumbnailCache().clear();
    m_pictures->clear();
    m_db.OpenCurrentLevel();
    if (focused != 0)
        m_db.LocatePart(focused);
    m_db.RefreshSeqParts();
    m_db.RefreshRecycleBin();
    showLevel();
    emit levelChanged();
}

void JobsPage::closingWithChanges()
{
    m_cards->endEdit();
    rebuildMosaicIfChanged();
}
