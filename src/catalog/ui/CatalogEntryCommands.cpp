#include "catalog/ui/CatalogEntryCommands.h"

#include "base/Prompt.h"
#include "catalog/CatalogClipboard.h"
#include "catalog/EntryNameRules.h"
#include "pictures/PictureGeometry.h"
#include "pictures/ThumbnailCache.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/TNameDialogForm.h"
#include "station/CommandHistory.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"
#include "firebird/FbError.h"
#include "base/Translation.h"

#include <QFileInfo>

#include <memory>
#include <optional>

CatalogEntryCommands::CatalogEntryCommands(TDBModule& db, TNameDialogForm& names, TCopyGroupForm& groups)
    : m_db(db), m_names(names), m_groups(groups)
{
}

QStringList CatalogEntryCommands::pictureFilters()
{
    return {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("All Images (*.bmp *.jpg *.png)")};
}

int CatalogEntryCommands::CopyEntry(int part, const QString& proposal, int isJob)
{
    if (part == 0)
        return 0;
    const QString name = m_names.AskEntryName(proposal, nullptr);
    if (name.isEmpty())
        return 0;
    // One step of the history: the copy and its listing. A redo copies again as the dialog
    // was answered the first time, without asking.
    TDBModule& db = m_db;
    TCopyGroupForm& groups = m_groups;
    auto plan = std::make_shared<std::optional<TCopyGroupForm::Plan>>();
    auto made = std::make_shared<int>(0);
    const auto work = [&db, &groups, plan, made, part, proposal, name, isJob] {
        int copy = 0;
        if (isJob != 0)
            copy = db.CopyPart(part, name);
        else if (!*plan) {
            copy = groups.CopyGroupWithDialog(part, proposal, name);
            if (copy != 0)
                *plan = groups.lastPlan();
        } else {
            copy = TCopyGroupForm::CreateGroupCopy(db, **plan);
        }
        *made = 0;
        if (copy == 0)
            return false;
        const CatalogOutcome outcome = CatalogCommands::LinkCopy(db, copy);
        if (!outcome.message.isEmpty())
            db.prompt().showError(outcome.message);
        *made = outcome.changed ? copy : 0;
        return true; // an unlisted copy stays in the recycle bin
    };
    try {
        m_db.history().run(_("copy of '%1'").arg(proposal), work);
    } catch (const FbError& error) {
        m_db.showError(error.text());
        return 0;
    }
    return *made;
}

bool CatalogEntryCommands::ChangeEntryImage(int part)
{
    if (part == 0 || !isJob(part))
        return false;
    const QString file = m_db.prompt().chooseOpenFile(QString(), QString(), pictureFilters(), 1);
    if (file.isEmpty())
        return false;
    if (QFileInfo(file).completeBaseName().size() > EntryNameRules::maxLength) {
        m_db.prompt().showMessage(_("File name must be shortened to 32 characters."));
        return false;
    }
    QString error;
    const QImage picture = LoadPictureFile(file, &error);
    if (picture.isNull()) {
        m_db.prompt().showError(error);
        return false;
    }
    m_db.thumbnailCache().setPicture(part, picture);
    m_db.StoreThumbnail(part, -1);
    return true;
}

bool CatalogEntryCommands::isJob(int part)
{
    try {
        txQuery q(QString::asprintf("select NODE from PART where PART = %d", part));
        return !q.eof() && (q.isNull(0) || q.integer(0) != 0);
    } catch (const FbError& error) {
        m_db.showError(error.text());
        return false;
    }
}
