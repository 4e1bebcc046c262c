#include "catalog/ui/CatalogEntryCommands.h"

#include "base/Prompt.h"
#include "catalog/CatalogClipboard.h"
#include "catalog/EntryNameRules.h"
#include "pictures/PictureGeometry.h"
#include "pictures/ThumbnailCache.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/TNameDialogForm.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"
#include "firebird/FbError.h"
#include "base/Translation.h"

#include <QFileInfo>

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
    const int copy = isJob != 0 ? m_db.CopyPart(part, name) : m_groups.CopyGroupWithDialog(part, proposal, name);
    if (copy == 0)
        return 0;
    const CatalogOutcome outcome = CatalogCommands::LinkCopy(m_db, copy);
    if (!outcome.message.isEmpty())
        m_db.prompt().showError(outcome.message);
    return outcome.changed ? copy : 0;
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
