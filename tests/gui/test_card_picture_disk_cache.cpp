// Card pictures kept on disk between sessions: what the cards show is what the database
// holds, changed by another connection or in another copy of the database too, and the
// same as without the disk cache.
#include "JobsPageFixture.h"

#include "catalog/CardPictureKeys.h"
#include "firebird/FbStatementCount.h"
#include "catalog/ui/CardPixmapCache.h"
#include "pictures/Bmp16.h"
#include "pictures/CardPictureFiles.h"
#include "pictures/ThumbnailCache.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

const QString kJob = QStringLiteral("Abdeckplatte"); // job 1012 on the top level

QByteArray storedPicture(QColor colour)
{
    QImage image(800, 600, QImage::Format_RGB16);
    image.fill(colour);
    return Bmp16::encode(image);
}

int cacheFiles(const QString& folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.card")}, QDir::Files).size());
}

} // namespace

class CardPictureDiskCacheTest : public JobsPageTest
{
protected:
    void SetUp() override
    {
        JobsPageTest::SetUp();
        ASSERT_TRUE(m_cacheDir.isValid());
        m_folder = m_cacheDir.filePath(QStringLiteral("cards"));
    }

    void openWithCache(const QString& folder)
    {
        openDemo();
        page->setCardPictureFolder(folder, 64 * 1024 * 1024);
    }

    // The viewport as painted now, and the picture cell of one card in it.
    QImage screen()
    {
        settle();
        return view().viewport()->grab().toImage();
    }
    QImage cardPicture(const QString& name)
    {
        const QImage shot = screen();
        return shot.copy(view().cardDelegate()->pictureRect(view().visualRect(cardIndex(name))));
    }
    QColor centreOf(const QString& name)
    {
        const QImage picture = cardPicture(name);
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    }

    // As a new session on the same database would start: nothing of the pictures in memory.
    void forgetPicturesInMemory()
    {
        page->cardPictures().clear();
        page->cardPictureKeys().clear();
        db().thumbnailCache().clear();
        page->reloadLevel();
    }

    void reopen(const QString& path)
    {
        prompt.answerOpenFile(path);
        action("mnuOpen")->trigger();
        ASSERT_TRUE(db().isConnected());
        settle();
    }

    // Another planner's program replaces the stored picture of `part` and commits.
    void replaceElsewhere(const QString& path, int part, QColor colour)
    {
        FbConnection other;
        other.setDatabaseName(path);
        other.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        other.open();
        FbTransaction& tr = other.defaultTransaction();
        tr.start();
        FbStatement st(tr, QStringLiteral("update PART set THUMBNAIL = ? where PART = ?"));
        st.setBlob(0, storedPicture(colour));
        st.setInt(1, part);
        st.execute();
        tr.commit();
        other.close();
    }

    QTemporaryDir m_cacheDir;
    QString m_folder;
};

TEST_F(CardPictureDiskCacheTest, CardsFromDiskAreTheCardsMadeFromTheDatabase)
{
    openWithCache(QString()); // no disk cache: what the cards showed before it existed
    const QImage direct = screen();
    ASSERT_GT(model().rowCount(), 3);

    page->setCardPictureFolder(m_folder, 64 * 1024 * 1024);
    forgetPicturesInMemory();
    const int readsBefore = page->cardPictures().sourceReads();
    EXPECT_EQ(screen(), direct); // made from the database and written to disk
    const int madeFromDatabase = page->cardPictures().sourceReads() - readsBefore;
    EXPECT_GT(cacheFiles(m_folder), 0);

    forgetPicturesInMemory();
    const int statementsBefore = page->cardPictureKeys().statements();
    const int readsWarm = page->cardPictures().sourceReads();
    const int filesBefore = page->cardPictures().fileReads();
    EXPECT_EQ(screen(), direct); // now from disk
    EXPECT_EQ(page->cardPictures().sourceReads(), readsWarm + (madeFromDatabase - cacheFiles(m_folder)));
    EXPECT_EQ(page->cardPictures().fileReads() - filesBefore, cacheFiles(m_folder));
    // No stored picture was read whole: only the job editor and the picture views do that.
    for (int row = 0; row < model().rowCount(); ++row) {
        const int part = model().index(row, 0).data(CardModel::PartRole).toInt();
        if (page->cardPictureKeys().state(part) && page->cardPictureKeys().state(part)->hasPicture) {
            EXPECT_FALSE(db().thumbnailCache().contains(part)) << part;
        }
    }
    // The keys of the whole screen in one statement (and the database's creation time once).
    EXPECT_LE(page->cardPictureKeys().statements() - statementsBefore, 2);

    // Entering a level again asks for the keys again (one statement), no picture.
    open(QStringLiteral("Achsmodul AM-200"));
    screen();
    const int statementsInside = page->cardPictureKeys().statements();
    page->TopLevelButtonClick();
    EXPECT_EQ(screen(), direct);
    EXPECT_EQ(page->cardPictureKeys().statements() - statementsInside, 1);
}

TEST_F(CardPictureDiskCacheTest, APictureChangedByAnotherConnectionShowsItsNewForm)
{
    replaceElsewhere(m_path, 1012, Qt::red);
    openWithCache(m_folder);
    EXPECT_EQ(centreOf(kJob), QColor(Qt::red));
    const int files = cacheFiles(m_folder);

    EXPECT_GT(files, 0);

    // Same size, so the same length: only the bytes differ. This session reads in its
    // snapshot; the planner sees what others committed when the database is opened again.
    replaceElsewhere(m_path, 1012, Qt::blue);
    reopen(m_path);
    EXPECT_EQ(centreOf(kJob), QColor(Qt::blue));
    EXPECT_EQ(cacheFiles(m_folder), files + 1);

    // Later sessions find the new picture on disk, not the old one.
    forgetPicturesInMemory();
    const int reads = page->cardPictures().sourceReads();
    const int fileReads = page->cardPictures().fileReads();
    EXPECT_EQ(centreOf(kJob), QColor(Qt::blue));
    EXPECT_EQ(page->cardPictures().sourceReads(), reads);
    EXPECT_GT(page->cardPictures().fileReads(), fileReads);

    // Back to the first picture, as another program might store it again.
    replaceElsewhere(m_path, 1012, Qt::red);
    reopen(m_path);
    EXPECT_EQ(centreOf(kJob), QColor(Qt::red));
}

TEST_F(CardPictureDiskCacheTest, TwoCopiesChangedAlikeButWithOtherPicturesShowTheirOwn)
{
    // Two copies of one database, changed by the same steps: the rows are written by the
    // same transaction numbers into the same places, only the pictures differ.
    const QString other = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("sibling.fdb"));
    replaceElsewhere(m_path, 1012, Qt::red);
    replaceElsewhere(other, 1012, Qt::green);

    openWithCache(m_folder);
    EXPECT_EQ(centreOf(kJob), QColor(Qt::red));
    const CardPictureKeys::State first = *page->cardPictureKeys().state(1012);
    const QString firstFile = page->cardPictureKeys().key(1012, QSize(176, 132))->fileName();

    reopen(other);
    EXPECT_EQ(centreOf(kJob), QColor(Qt::green));
    const CardPictureKeys::State second = *page->cardPictureKeys().state(1012);
    // The row alone does not tell them apart; the database does.
    EXPECT_EQ(second.writer, first.writer);
    EXPECT_EQ(second.length, first.length);
    EXPECT_NE(page->cardPictureKeys().key(1012, QSize(176, 132))->fileName(), firstFile);

    // Back on the first copy: its own picture, from disk.
    reopen(m_path);
    const int files = page->cardPictures().fileReads();
    EXPECT_EQ(centreOf(kJob), QColor(Qt::red));
    EXPECT_GT(page->cardPictures().fileReads(), files);
}

TEST_F(CardPictureDiskCacheTest, ThisSessionsOwnChangeIsShownAndNotKeptOnDisk)
{
    openWithCache(m_folder);
    screen();
    const int files = cacheFiles(m_folder);
    exec(QStringLiteral("update PART set THUMBNAIL = ? where PART = 1012"), {storedPicture(Qt::yellow)});
    db().thumbnailCache().remove(1012);
    page->pictureChanged(1012);
    EXPECT_EQ(centreOf(kJob), QColor(Qt::yellow));
    EXPECT_TRUE(page->cardPictureKeys().state(1012)->ownChange);
    EXPECT_EQ(cacheFiles(m_folder), files);

    // Thrown away: the stored picture from before is shown again.
    db().taGraficInterface().rollbackRetaining();
    db().thumbnailCache().remove(1012);
    page->reloadLevel();
    EXPECT_NE(centreOf(kJob), QColor(Qt::yellow));
}

TEST_F(CardPictureDiskCacheTest, AFolderThatCannotBeWrittenStillShowsEveryCard)
{
    openWithCache(QString());
    const QImage direct = screen();
    // A file where the folder should be.
    const QString blocker = m_cacheDir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    page->setCardPictureFolder(blocker + QStringLiteral("/cards"), 64 * 1024 * 1024);
    forgetPicturesInMemory();
    EXPECT_EQ(screen(), direct);
    forgetPicturesInMemory();
    EXPECT_EQ(screen(), direct);
    EXPECT_EQ(page->cardPictures().fileReads(), 0);
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(CardPictureDiskCacheTest, EnteringALevelIsAHandfulOfStatements)
{
    openWithCache(m_folder);
    open(QStringLiteral("Achsmodul AM-200"));
    screen(); // the level's card pictures on disk
    page->TopLevelButtonClick();
    screen();
    // A new session: nothing in memory, the card pictures on disk.
    forgetPicturesInMemory();
    screen();
    focus(QStringLiteral("Achsmodul AM-200"));
    const quint64 before = fbStatementExecutions();
    page->OpenCatalogEntry();
    const QImage shown = screen();
    const quint64 statements = fbStatementExecutions() - before;
    // The level's rows, the focused entry's listings, the card pictures' keys.
    EXPECT_LE(statements, 4u) << statements;
    EXPECT_FALSE(shown.isNull());
    // No stored picture read whole.
    int fromDisk = 0;
    for (int row = 0; row < model().rowCount(); ++row) {
        const int part = model().index(row, 0).data(CardModel::PartRole).toInt();
        const CardPictureKeys::State* state = page->cardPictureKeys().state(part);
        ASSERT_NE(state, nullptr) << part;
        if (state->hasPicture) {
            ++fromDisk;
            EXPECT_FALSE(db().thumbnailCache().contains(part)) << part;
        }
    }
    EXPECT_GT(fromDisk, 0);
}
