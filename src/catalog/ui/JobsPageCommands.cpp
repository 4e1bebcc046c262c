// The commands of the Jobs tab: opening, ascending, creating, removing, moving, renaming
// and the property card's edits.
#include "catalog/ui/JobsPage.h"

#include <QTime>

#include "base/Prompt.h"
#include "catalog/CatalogClipboard.h"
#include "catalog/CatalogRemoval.h"
#include "catalog/EntryNameRules.h"
#include "catalog/LevelFirstScreen.h"
#include "pictures/ThumbnailCache.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/CatalogDrag.h"
#include "catalog/ui/PropertyCard.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "station/CatalogNode.h"
#include "station/CommandHistory.h"
#include "station/Savepoint.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"
#include "base/Translation.h"
#include "jobeditor/ui/TEditForm.h"

#include <QRegularExpression>

#include <optional>

namespace {

bool isJobNode(const QVariant& node)
{
    return CatalogNode::kindOf(node) == CatalogNode::Kind::Job;
}

void ignoreFailure(const std::function<void()>& step)
{
    try {
        step();
    } catch (const FbError&) {
    }
}

// The entry's name as stored (empty when it cannot be read).
QString storedName(int part)
{
    try {
        txQuery q(QString::asprintf("select SHORT from PART where PART = %d", part));
        return q.eof() ? QString() : q.text(0).trimmed();
    } catch (const FbError&) {
        return QString();
    }
}

} // namespace

// ------------------------------------------------------------------ opening

void JobsPage::OpenCatalogEntry()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    RowSet& rows = level();
    const int part = rows.valueAt(row, QStringLiteral("PART")).toInt();
    const QString name = rows.valueAt(row, QStringLiteral("SHORT")).toString().trimmed();
    if (name.isEmpty()) {
        m_prompt.showMessage(_("name is missing!"));
        return;
    }
    // A job, and an entry of unknown kind, which EditJob refuses with a message.
    if (CatalogNode::kindOf(rows.valueAt(row, QStringLiteral("NODE"))) != CatalogNode::Kind::Group) {
        EditJob(part);
        return;
    }
    m_cards->endEdit();
    m_db.partsLevels.push_front(GroupLevel{part, name});
    // The cards of the first screen are shown at once, the rest of the level follows.
    openCurrentLevelFirst(m_db, m_cards->cardsOnScreen());
    showLevel();
    emit levelChanged();
}

void JobsPage::EditJob(int part, int bolt, int operationRow)
{
    // Only a job is opened in the job editor: an entry whose NODE is neither group nor job is
    // left as it is stored.
    QString jobName;
    try {
        txQuery q(QString::asprintf("select SHORT, NODE from PART where PART = %d", part));
        if (!q.eof())
            jobName = q.text(0).trimmed();
        if (!q.eof() && CatalogNode::kindOf(q.value(1)) != CatalogNode::Kind::Job) {
            m_prompt.showMessage(_("\"%1\" is neither a group nor a job (its kind NODE is %2): it cannot be edited.")
                                     .arg(q.text(0).trimmed(), CatalogNode::storedText(q.value(1))));
            return;
        }
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    // The overlapping barcodes were shown at the open or the last save: the commits of a
    // job's editing show them again only when they changed.
    if (!m_db.SaveChanges(TDBModule::BarcodeWarning::WhenChanged))
        m_prompt.showMessage(_("Commit Error!"));
    QString name;
    const int state = m_db.ReadPartImageInfo(part, name);
    if (state < 0 && m_db.JobHasBolts(part))
        m_prompt.showMessage(_("The image has changed. Please check bolt positions!"));
    m_editForm.setPlaceOnOpen(bolt, operationRow);
    const bool saved = m_editForm.OpenJob(part, name) == 1;
    bool confirmed = saved;
    if (state < 0) {
        m_db.SetPartImageCrc(part, 1);
        confirmed = true;
    }
    bool committed = false;
    if (confirmed) {
        committed = m_db.SaveChanges(TDBModule::BarcodeWarning::WhenChanged);
        if (!committed)
            m_prompt.showMessage(_("Commit Error!"));
    }
    // The card and the status line tell that the job went into the database.
    if (saved && committed) {
        m_model->markSaved(part, QTime::currentTime());
        emit jobSaved(part, jobName);
    }
    // Saved or rolled back, the card draws the picture the database now holds.
    pictureChanged(part);
    // The rows of the level are read again: a later post of a card must not write back
    // what the editor or the image state replaced.
    if (level().isOpen())
        reloadLevel(part);
}

void JobsPage::TopLevelButtonClick()
{
    if (m_db.partsLevels.size() < 2)
        return;
    rebuildMosaicIfChanged();
    m_cards->endEdit();
    const int left = currentLevel();
    m_db.partsLevels.pop_front();
    m_db.OpenCurrentLevel();
    m_db.LocatePart(left);
    showLevel();
    emit levelChanged();
}

// ------------------------------------------------------------------ creating

void JobsPage::CreateCatalogEntry(int position, bool isJob, const QString& pictureName)
{
    const size_t depth = m_db.partsLevels.size();
    if (depth > 2 || (depth == 2 && !isJob)) {
        m_prompt.showError(_("Too many nested groups"));
        return;
    }
    m_cards->endEdit();
    ignoreFailure([this] { m_db.qrySEQPart().checkBrowseMode(); });

    RowSet& rows = level();
    if (position == -1)
        position = rows.isOpen() ? rows.recordCount() + 1 : 1;
    const QString name = m_nameDialog.AskEntryName(pictureName, nullptr);
    if (name.isEmpty())
        return;

    // All or nothing: linking first makes room among the siblings (CHANGE_SEQ), so a link
    // that fails afterwards would leave a gap; the savepoint takes every step back.
    const int root = currentLevel();
    const int node = isJob ? 1 : 0;
    auto made = std::make_shared<int>(0);
    TDBModule& db = m_db;
    const auto work = [&db, made, name, pictureName, node, root, position] {
        *made = 0;
        Savepoint savepoint(db.taGraficInterface(), "CREATE_CATALOG_ENTRY");
        // A redo draws the number the entry had (the history sets the generator back).
        const int part = db.AppendPart(name, pictureName, node, 0);
        *made = part;
        db.LinkPart(root, part, position);
        savepoint.release();
        db.setDatabaseModified();
        return true;
    };
    const QString text = (isJob ? _("new job '%1'") : _("new group '%1'")).arg(name);
    try {
        m_db.history().run(text, work);
    } catch (const FbError& error) {
        const int created = *made;
        if (rows.state() != RowSet::State::Browse)
            ignoreFailure([&rows] { rows.cancel(); });
        if (m_db.qrySEQPart().state() != RowSet::State::Browse)
            ignoreFailure([this] { m_db.qrySEQPart().cancel(); });
        if (created != 0) {
            if (CatalogCommands::EntryExists(m_db, created)) // the half-made entry goes at least
                ignoreFailure([created] { txQuery(QString::asprintf("delete from PART where PART = %d", created)); });
            m_db.thumbnailCache().remove(created);
        }
        m_db.OpenCurrentLevel();
        m_db.RefreshSeqParts();
        m_prompt.showError(error.text() + QStringLiteral("-4-"));
        showLevel();
        return;
    }
    const int created = *made;
    m_db.OpenCurrentLevel();
    m_db.RefreshSeqParts();
    if (m_db.LocatePart(created))
        m_cards->setFocus();
    m_catalogChanged = true;
    m_db.setDatabaseModified();
    showLevel();
}

// ------------------------------------------------------------------ removing

void JobsPage::RemoveFromLevel(bool cascade)
{
    if (!m_prompt.confirmOkCancel(_("Delete record?")))
        return;
    const int row = focusedRow();
    if (row < 0)
        return;
    m_cards->endEdit();
    const int part = level().valueAt(row, QStringLiteral("PART")).toInt();
    const int seq = level().valueAt(row, QStringLiteral("SEQ")).toInt();
    const QString name = level().valueAt(row, QStringLiteral("SHORT")).toString().trimmed();
    const int root = currentLevel();
    TDBModule& db = m_db;
    const auto work = [&db, root, part, cascade] {
        RemoveFromGroup(db, root, part, cascade);
        // The entry leaves every family.
        QList<int> generics;
        txQuery families(QStringLiteral("select GENERIC from FT_FAMILIES order by GENERIC"));
        for (; !families.eof(); families.next())
            generics << families.integer(0);
        for (int generic : generics)
            db.ChangePartSeqInFamily(generic, part, 0);
        db.setDatabaseModified();
        return true;
    };
    try {
        m_db.history().run(_("cut of '%1'").arg(name), work);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    if (m_clipboard == part)
        clearClipboard();
    m_db.OpenCurrentLevel();
    FocusBySequence(seq);
    m_db.RefreshRecycleBin();
    m_db.RefreshSeqParts();
    m_catalogChanged = true;
    showLevel();
}

void JobsPage::CutButtonClick()
{
    const int row = focusedRow();
    if (row < 0 || !isJobNode(level().valueAt(row, QStringLiteral("NODE"))))
        return;
    RemoveFromLevel(true);
}

// ------------------------------------------------------------------ focus and positions

void JobsPage::FocusBySequence(int seq)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    int row = -1;
    if (seq < 0)
        row = 0;
    else if (seq >= count)
        row = count - 1;
    else
        row = m_model->rowOfSeq(seq);
    if (row < 0)
        return;
    try {
        level().setCurrentRow(row);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}

// Writes the link's new position (CHANGE_SEQ makes room among the siblings), reloads the
// level and focuses the new place.
void JobsPage::changeSeq(int part, int newSeq)
{
    const int root = currentLevel();
    TDBModule& db = m_db;
    const auto work = [&db, root, part, newSeq] {
        // The links as stored now: a position read before the siblings moved would make the
        // new one look unchanged.
        db.RefreshSeqParts();
        if (!db.LocateSeqPart(root, part))
            return false;
        RowSet& links = db.qrySEQPart();
        try {
            links.edit();
            links.setValue(QStringLiteral("SEQ"), newSeq);
            links.post();
        } catch (const FbError&) {
            ignoreFailure([&links] { links.cancel(); });
            throw;
        }
        return true;
    };
    try {
        m_db.history().run(_("move of '%1'").arg(storedName(part)), work);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    m_db.OpenCurrentLevel();
    m_db.RefreshSeqParts();
    m_catalogChanged = true;
    FocusBySequence(newSeq);
    showLevel();
}

void JobsPage::MoveCard(int part, int targetRow)
{
    if (part == 0)
        return;
    const int draggedRow = m_model->rowOfPart(part);
    if (draggedRow < 0)
        return;
    if (targetRow >= 0 && m_model->index(targetRow, 0).data(CardModel::PartRole).toInt() == part)
        return; // dropped on itself
    try { // the dragged card is focused
        level().setCurrentRow(draggedRow);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    const int target = targetRow >= 0 ? m_model->index(targetRow, 0).data(CardModel::SeqRole).toInt()
                                      : m_model->rowCount();
    changeSeq(part, target);
}

bool JobsPage::dropOnCardView(const QMimeData* data, int targetRow)
{
    if (CatalogDrag::carries(data, CatalogDrag::recycledMime)) {
        const int part = CatalogDrag::valueOf(data, CatalogDrag::recycledMime).toInt();
        if (part != 0)
            RestoreFromRecycleBin(part);
        return true;
    }
    if (CatalogDrag::carries(data, CatalogDrag::pictureMime)) {
        const QString picture = CatalogDrag::valueOf(data, CatalogDrag::pictureMime);
        if (picture.isEmpty())
            return true; // no remembered picture
        const int position = targetRow >= 0 ? m_model->index(targetRow, 0).data(CardModel::SeqRole).toInt()
                                            : m_model->rowCount() + 1;
        CreateCatalogEntry(position, true, picture);
        return true;
    }
    if (CatalogDrag::carries(data, CatalogDrag::cardMime)) {
        MoveCard(CatalogDrag::valueOf(data, CatalogDrag::cardMime).toInt(), targetRow);
        return true;
    }
    return false;
}

// The drag from the recycle bin and its popup "add" both come here.
void JobsPage::RestoreFromRecycleBin(int part)
{
    if (part == 0)
        return;
    m_cards->endEdit();
    const int root = currentLevel();
    TDBModule& db = m_db;
    const auto work = [&db, root, part] {
        db.LinkPart(root, part, 0);
        return true;
    };
    try {
        m_db.history().run(_("restore of '%1'").arg(storedName(part)), work);
    } catch (const FbError& error) {
        m_prompt.showError(error.text() + QStringLiteral("-6-"));
        return;
    }
    m_db.OpenCurrentLevel();
    m_db.RefreshRecycleBin();
    m_db.RefreshSeqParts(); // the siblings moved down
    m_catalogChanged = true;
    m_db.LocatePart(part);
    showLevel();
}

// ------------------------------------------------------------------ renaming and properties

bool JobsPage::acceptNewName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        m_prompt.showMessage(_("name is missing!"));
        return false;
    }
    if (trimmed.size() > EntryNameRules::maxLength) {
        m_prompt.showMessage(_("File name must be shortened to 32 characters."));
        return false;
    }
    if (m_db.FindPartByShortName(trimmed) != 0) {
        m_prompt.showMessage(_("name already exists"));
        return false;
    }
    return true;
}

void JobsPage::propertyNameEdited(const QString& text)
{
    const int row = focusedRow();
    if (row < 0)
        return;
    RowSet& rows = level();
    const QString name = text.trimmed();
    if (name == rows.valueAt(row, QStringLiteral("SHORT")).toString().trimmed() && !name.isEmpty()) {
        showProperties();
        return;
    }
    if (acceptNewName(name))
        renameEntry(rows.valueAt(row, QStringLiteral("PART")).toInt(), name);
    showProperties();
}

bool JobsPage::renameEntry(int part, const QString& name, bool reloadLater)
{
    if (part == 0)
        return false;
    TDBModule& db = m_db;
    const auto work = [&db, part, name] {
        FbStatement rename(db.taGraficInterface(), QStringLiteral("update PART set SHORT = ? where PART = ?"));
        rename.setText(0, name);
        rename.setInt(1, part);
        rename.execute();
        db.setDatabaseModified();
        return true;
    };
    bool renamed = false;
    try {
        renamed = m_db.history().run(_("rename of '%1'").arg(storedName(part)), work);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    m_catalogChanged = m_catalogChanged || renamed;
    if (reloadLater)
        QMetaObject::invokeMethod(this, [this, part] { reloadLevel(part); }, Qt::QueuedConnection);
    else
        reloadLevel(part);
    return renamed;
}

void JobsPage::propertySeqEdited(const QString& text)
{
    const int row = focusedRow();
    if (row < 0)
        return;
    const int part = level().valueAt(row, QStringLiteral("PART")).toInt();
    const int current = level().valueAt(row, QStringLiteral("SEQ")).toInt();
    const QString value = text.trimmed();
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (value.isEmpty() || !number.match(value).hasMatch()) {
        m_prompt.showMessage(_("invalid sequence number"));
        showProperties();
        return;
    }
    bool fits = false;
    const qlonglong seq = value.toLongLong(&fits);
    if (fits && seq == current) {
        showProperties();
        return;
    }
    const int count = level().recordCount();
    if (!fits || seq < 1 || seq > count) {
        m_prompt.showMessage(QStringLiteral("%1[1..%2]").arg(_("sequence number out of bounds")).arg(count));
        showProperties();
        return;
    }
    changeSeq(part, int(seq));
}

void JobsPage::selectableEdited(bool on)
{
    const int row = focusedRow();
    if (row < 0)
        return;
    const int part = level().valueAt(row, QStringLiteral("PART")).toInt();
    RowSet& links = m_db.qrySEQPart();
    if (m_db.LocateSeqPart(currentLevel(), part)) {
        try {
            links.edit();
            links.setValue(QStringLiteral("TYP"), on ? 1 : 0);
            links.post();
            RowSet& rows = level();
            rows.edit();
            rows.setValue(QStringLiteral("TYP"), on ? 1 : 0);
            rows.post();
        } catch (const FbError& error) {
            ignoreFailure([&links] { links.cancel(); });
            ignoreFailure([this] { level().cancel(); });
            m_prompt.showError(error.text());
        }
    }
    showProperties();
}

void JobsPage::totalProcessingEdited(bool on)
{
    const int row = focusedRow();
    if (row < 0)
        return;
    RowSet& rows = level();
    const int seq = rows.valueAt(row, QStringLiteral("SEQ")).toInt();
    try {
        rows.edit();
        rows.setValue(QStringLiteral("EXTENDED"), on ? 1 : 0);
        rows.post();
    } catch (const FbError& error) {
        ignoreFailure([&rows] { rows.cancel(); });
        m_prompt.showError(error.text());
    }
    m_db.OpenCurrentLevel();
    m_db.RefreshSeqParts();
    FocusBySequence(seq);
}
