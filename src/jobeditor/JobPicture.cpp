// The job's picture and replacing it from inside the editor.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "pictures/PictureGeometry.h"
#include "pictures/ThumbnailCache.h"
#include "station/TDBModule.h"

#include <QFileInfo>

namespace {
// The longest picture name a catalog entry keeps.
constexpr int pictureNameLength = 32;
} // namespace

QImage JobModel::jobImage() const
{
    return m_db.thumbnailCache().picture(m_jobPart);
}

QStringList JobModel::pictureFilters()
{
    return {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("All Images (*.bmp *.jpg *.png)")};
}

JobModel::ImageChange JobModel::ChangeImage(const QString& file)
{
    if (QFileInfo(file).completeBaseName().size() > pictureNameLength)
        return {false, _("File name must be shortened to 32 characters."), false};
    QString error;
    const QImage picture = LoadPictureFile(file, &error);
    if (picture.isNull())
        return {false, error, true};
    m_db.thumbnailCache().setPicture(m_jobPart, picture);
    if (!m_db.StoreThumbnail(m_jobPart, 0)) {
        // Refused (the data module has shown why): the cache forgets the new picture and
        // reads the stored one again.
        m_db.thumbnailCache().remove(m_jobPart);
        return {false, QString(), true};
    }
    m_imageChanged = true;
    ++m_pictureChanges;
    return {true, QString(), false};
}
