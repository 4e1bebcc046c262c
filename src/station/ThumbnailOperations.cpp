// The pictures of catalog entries in the database: first picture of a new entry, storing a
// thumbnail, and the mosaic picture of a group.
#include "station/TDBModule.h"

#include "pictures/Bmp16.h"
#include "pictures/PictureGeometry.h"
#include "pictures/Placeholders.h"
#include "pictures/ThumbnailCache.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"

void TDBModule::createFirstThumbnail(int part, const QString& imageName, int node)
{
    QImage picture;
    if (imageName.trimmed().isEmpty())
        picture = placeholderForNode(node);
    else
        picture = m_imageCache.value(imageName).copy(); // null when the picture is not known
    thumbnailCache().setPicture(part, picture);
}

bool TDBModule::StoreThumbnail(int part, int imageCrc)
{
    setDatabaseModified(true);
    try {
        const QByteArray bytes = Bmp16::encode(thumbnailCache().picture(part));
        FbStatement st(taGraficInterface(), QStringLiteral("update part set Thumbnail = ?, IMAGE_CRC = ? where Part = ?"));
        if (bytes.isEmpty())
            st.setNull(0);
        else
            st.setBlob(0, bytes);
        st.setInt(1, imageCrc);
        st.setInt(2, part);
        st.execute();
        thumbnailCache().markStored(part);
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

void TDBModule::ComposeGroupThumbnail(int group, RowSet& children)
{
    if (group == 0)
        return;
    if (!children.isOpen() || children.recordCount() == 0) {
        thumbnailCache().setPicture(group, placeholder("EMPTYGROUP"));
        StoreThumbnail(group, 0);
        return;
    }
    const RowSet::Bookmark position = children.bookmark();
    children.disableControls();
    try {
        // Each member in the cell of its SEQ: c x c cells of (800 div c) x (600 div c) pixels.
        QList<MosaicTile> tiles;
        for (bool more = children.first(); more; more = children.next()) {
            const int part = children.integer(QStringLiteral("PART"));
            MosaicTile tile;
            tile.seq = children.integer(QStringLiteral("SEQ"));
            tile.picture = children.integer(QStringLiteral("NODE")) != 0 ? thumbnailCache().picture(part)
                                                                         : placeholder("FULLBAUGRUPPE");
            tiles.append(tile);
        }
        thumbnailCache().setPicture(group, composeMosaic(tiles));
        StoreThumbnail(group, 0);
    } catch (const FbError& error) {
        showError(error.text());
    }
    children.gotoBookmark(position);
    children.enableControls();
}
