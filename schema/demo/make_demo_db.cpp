// Makes the demo station database:
//   make_demo_db <basic.fdb> <demo_content.sql> <demo.fdb> [folder for PNG copies of the pictures]
// Copies the base database to a temporary name beside the result, runs the content script
// (catalog, families, tools, properties), draws the picture of every job and stores it as
// a 16-bit BMP, places the bolts on the drawn holes and writes the tightening jobs, builds
// the group mosaics, and only then renames the file to its final name, so that a failed run
// never leaves a half-made demo.fdb behind.

#include "DemoDrawings.h"
#include "DemoJobs.h"

#include "pictures/Bmp16.h"
#include "pictures/PictureGeometry.h"
#include "pictures/Placeholders.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "script/ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>

#include <cstdio>

namespace {

struct Entry {
    int part = 0;
    QString shortName;
    QString picture;
    int node = 0;
};

QList<Entry> catalogEntries(FbTransaction& tr)
{
    QList<Entry> entries;
    FbStatement st(tr, QStringLiteral("select PART, SHORT, NAME, NODE from PART order by PART"));
    st.execute();
    while (st.fetch())
        entries.append({st.integer(0), st.text(1).trimmed(), st.text(2).trimmed(), st.integer(3)});
    return entries;
}

void storeThumbnail(FbTransaction& tr, int part, const QImage& picture)
{
    FbStatement st(tr, QStringLiteral("update PART set THUMBNAIL = ? where PART = ?"));
    st.setBlob(0, Bmp16::encode(picture));
    st.setInt(1, part);
    st.execute();
}

// Mosaic of a group's direct members, in their order: a job shows its picture, a member
// group the FULLBAUGRUPPE placeholder; no members give the EMPTYGROUP placeholder.
QImage groupMosaic(FbTransaction& tr, int group, const QMap<int, QImage>& jobPictures)
{
    QList<MosaicTile> tiles;
    FbStatement st(tr, QStringLiteral("select s.PART, s.SEQ, p.NODE from SEQPART s join PART p on p.PART = s.PART "
                                      "where s.ROOT = ? order by s.SEQ"));
    st.setInt(0, group);
    st.execute();
    while (st.fetch()) {
        const QImage picture = st.integer(2) != 0 ? jobPictures.value(st.integer(0)) : placeholder("FULLBAUGRUPPE");
        tiles.append({st.integer(1), picture});
    }
    return composeMosaic(tiles);
}

void fill(FbTransaction& tr, const QString& script, const QString& pictureFolder)
{
    const ScriptResult result = ScriptRunner(tr).runFile(script);
    if (!result.ok)
        throw FbError(result.message());

    const QList<Entry> entries = catalogEntries(tr);
    QMap<int, QImage> jobPictures;
    int jobs = 0, bolts = 0;
    for (const Entry& entry : entries) {
        if (entry.node == 0)
            continue;
        DemoPicture drawn = drawDemoPart(entry.picture, entry.shortName);
        if (drawn.image.isNull())
            throw FbError(QStringLiteral("no drawing for the picture name '%1'").arg(entry.picture));
        const QImage stored = drawn.image.convertToFormat(QImage::Format_RGB16);
        storeThumbnail(tr, entry.part, stored);
        jobPictures.insert(entry.part, stored);
        if (!pictureFolder.isEmpty()) {
            QList<QPointF> marked = drawn.holes;
            QImage preview = stored.convertToFormat(QImage::Format_RGB32);
            QPainter p(&preview);
            p.setPen(QPen(Qt::green, 2));
            for (const QPointF& hole : marked) // the markers as the job editor places them: width / 20
                p.drawRect(QRectF(hole.x() - 20, hole.y() - 20, 40, 40));
            p.end();
            preview.save(QDir(pictureFolder).filePath(entry.picture + QStringLiteral(".png")));
        }
        QList<QPointF> fractions;
        for (const QPointF& hole : drawn.holes)
            fractions << QPointF(hole.x() / StandardPictureWidth, hole.y() / StandardPictureHeight);
        bolts += writeDemoJob(tr, entry.part, entry.picture, fractions);
        ++jobs;
    }
    int groups = 0;
    for (const Entry& entry : entries) {
        if (entry.node != 0)
            continue;
        const QImage mosaic = groupMosaic(tr, entry.part, jobPictures);
        storeThumbnail(tr, entry.part, mosaic);
        if (!pictureFolder.isEmpty())
            mosaic.save(QDir(pictureFolder).filePath(QStringLiteral("group_%1.png").arg(entry.part)));
        ++groups;
    }
    std::printf("demo database: %d jobs with %d bolts, %d groups\n", jobs, bolts, groups);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: make_demo_db <basic.fdb> <demo_content.sql> <demo.fdb> [picture folder]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString script = QString::fromLocal8Bit(argv[2]);
    const QString target = QString::fromLocal8Bit(argv[3]);
    const QString pictureFolder = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();
    const QString temporary = target + QStringLiteral(".tmp");

    QFile::remove(temporary);
    if (!QFile::copy(base, temporary)) {
        std::fprintf(stderr, "make_demo_db: cannot copy %s\n", qPrintable(base));
        return 1;
    }
    QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    try {
        FbConnection connection;
        connection.setDatabaseName(temporary);
        connection.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        connection.setCodePage(QStringLiteral("windows-1252"));
        connection.open();
        FbTransaction& tr = connection.defaultTransaction();
        tr.start();
        fill(tr, script, pictureFolder);
        tr.commit();
        const QString closeError = connection.close();
        if (!closeError.isEmpty())
            throw FbError(closeError);
    } catch (const FbError& error) {
        std::fprintf(stderr, "make_demo_db: %s\n", qPrintable(error.text()));
        QFile::remove(temporary);
        return 1;
    }

    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        std::fprintf(stderr, "make_demo_db: cannot rename to %s\n", qPrintable(target));
        QFile::remove(temporary);
        return 1;
    }
    return 0;
}
