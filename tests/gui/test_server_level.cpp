// Entering a catalog level: the level query carries the keys of its first cards' pictures and
// the first entry's number of links, so that entering a level through a server across a slow
// network (the delaying proxy, 5 ms each way) is one exchange, with the same cards and the
// same keys as the separate statements read.
#include "DelayProxy.h"
#include "FirebirdServer.h"
#include "unit/JobFixture.h"

#include "catalog/CardPictureKeys.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardPixmapCache.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbStatementCount.h"
#include "jobeditor/ui/TEditForm.h"
#include "pictures/Bmp16.h"
#include "pictures/CardPictureFiles.h"
#include "pictures/ThumbnailCache.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr int bigGroup = 8000;
constexpr int members = 120;

QByteArray smallPicture(int shade)
{
    QImage image(80, 60, QImage::Format_RGB16);
    image.fill(QColor(shade % 256, (shade * 7) % 256, (shade * 13) % 256));
    return Bmp16::encode(image);
}

QString stateText(const CardPictureKeys::State* s)
{
    if (!s)
        return QStringLiteral("unknown");
    return QStringLiteral("exists=%1 node=%2 picture=%3 own=%4 writer=%5 blob=%6 length=%7")
        .arg(s->exists)
        .arg(s->node)
        .arg(s->hasPicture)
        .arg(s->ownChange)
        .arg(s->writer)
        .arg(s->blobId)
        .arg(s->length);
}

} // namespace

class LevelReading : public JobTest
{
protected:
    void TearDown() override
    {
        page.reset();
        editor.reset();
        JobTest::TearDown();
        proxy.reset();
        server.reset();
    }

    // A group of `members` jobs with small pictures of their own on a copy of demo.fdb;
    // with `gaps` every tenth job has none.
    QString stationWithBigGroup(const QString& name, bool gaps)
    {
        const QString path = copyOf(QStringLiteral("demo.fdb"), name);
        EXPECT_TRUE(open(path));
        addPart(bigGroup, QStringLiteral("Big group"), 0);
        addLink(0, bigGroup, 90);
        for (int i = 1; i <= members; ++i) {
            addPart(bigGroup + i, QStringLiteral("Job %1").arg(i));
            addLink(bigGroup, bigGroup + i, i);
            if (!gaps || i % 10 != 0)
                exec(QStringLiteral("update PART set THUMBNAIL = ? where PART = ?"), {smallPicture(i), bigGroup + i});
        }
        db->taGraficInterface().commitRetaining();
        db->closeConnection();
        return path;
    }

    void showPage()
    {
        editor = std::make_unique<TEditForm>(*db, prompt, settings);
        page = std::make_unique<JobsPage>(*db, prompt, names, *editor);
        page->setCardPictureFolder(cards.filePath(QStringLiteral("cards")), CardPictureFiles::DefaultByteLimit);
        page->resize(1200, 800);
        page->show();
        db->partsLevels.clear();
        db->partsLevels.push_front(GroupLevel{0, QStringLiteral("all Groups and Jobs")});
        page->databaseOpened();
        QCoreApplication::processEvents();
    }

    QImage screen()
    {
        QCoreApplication::processEvents();
        page->cardView()->doItemsLayout();
        return page->cardView()->viewport()->grab().toImage();
    }

    void enterBigGroup()
    {
        page->TopLevelButtonClick();
        page->FocusBySequence(-1);
        db->qryPart().setCurrentRow(page->cardModel()->rowOfPart(bigGroup));
        screen();
        page->OpenCatalogEntry();
    }

    // As a new session would start: nothing of the pictures in memory, the card files on disk.
    void forgetPicturesInMemory()
    {
        db->thumbnailCache().clear();
        page->cardPictures().clear();
        page->cardPictureKeys().clear();
    }

    std::unique_ptr<FirebirdServer> server;
    std::unique_ptr<DelayProxy> proxy;
    QTemporaryDir cards;
    TNameDialogForm names;
    std::unique_ptr<TEditForm> editor;
    std::unique_ptr<JobsPage> page;
};

// The keys the level's rows carry are the keys the statement of CardPictureKeys reads, for
// entries with and without a picture and for a picture this session changed and has not
// committed; rows past the first screens carry none.
TEST_F(LevelReading, TheKeysALevelCarriesAreTheKeysTheStatementReads)
{
    ASSERT_TRUE(open(stationWithBigGroup(QStringLiteral("keys.fdb"), true)));
    exec(QStringLiteral("update PART set THUMBNAIL = ? where PART = ?"), {smallPicture(999), bigGroup + 3});
    db->partsLevels.clear();
    db->partsLevels.push_front(GroupLevel{0, QStringLiteral("all")});
    db->partsLevels.push_front(GroupLevel{bigGroup, QStringLiteral("Big group")});
    ASSERT_EQ(db->OpenCurrentLevel(), members);

    CardPictureKeys fromLevel(*db);
    const QList<int> taken = fromLevel.takeFromLevel(db->qryPart());
    ASSERT_FALSE(taken.isEmpty());
    ASSERT_LT(taken.size(), members);
    EXPECT_EQ(fromLevel.statements(), 1);

    CardPictureKeys fromStatement(*db);
    QList<int> parts;
    for (int i = 1; i <= members; ++i)
        parts << bigGroup + i;
    fromStatement.refresh(parts);
    for (int i = 1; i <= members; ++i) {
        const int part = bigGroup + i;
        if (!taken.contains(part)) {
            EXPECT_EQ(fromLevel.state(part), nullptr) << part;
            continue;
        }
        EXPECT_EQ(stateText(fromLevel.state(part)), stateText(fromStatement.state(part))) << part;
        EXPECT_EQ(fromLevel.key(part, QSize(176, 132)), fromStatement.key(part, QSize(176, 132))) << part;
    }
    EXPECT_TRUE(fromLevel.state(bigGroup + 3)->ownChange);
    EXPECT_FALSE(fromLevel.key(bigGroup + 3, QSize(176, 132)).has_value());
    EXPECT_FALSE(fromLevel.state(bigGroup + 10)->hasPicture);
    EXPECT_TRUE(fromLevel.state(bigGroup + 1)->hasPicture);
    // The level lists its entries as before: the keys are not among its columns.
    EXPECT_EQ(db->qryPart().columnIndex(QStringLiteral("KEY_WRITER")), -1);
}

// The first entry's number of links comes with the level; once the transaction writes, it is
// counted again.
TEST_F(LevelReading, TheFirstEntrysLinksComeWithTheLevelUntilTheTransactionWrites)
{
    openDemo();
    db->partsLevels.clear();
    db->partsLevels.push_front(GroupLevel{0, QStringLiteral("all")});
    ASSERT_GT(db->OpenCurrentLevel(), 0);
    const int first = db->qryPart().valueAt(0, QStringLiteral("PART")).toInt();
    const int counted = scalar(QStringLiteral("select count(*) from SEQPART where PART = ?"), {first});
    const quint64 before = fbStatementExecutions();
    EXPECT_EQ(db->CountParents(first), counted);
    EXPECT_EQ(fbStatementExecutions(), before);

    // Another link of the entry: the count is read again.
    exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (?, 200, 77, 0)"), {first});
    EXPECT_EQ(db->CountParents(first), counted + 1);
    // The second entry is always counted by its statement.
    const int second = db->qryPart().valueAt(1, QStringLiteral("PART")).toInt();
    EXPECT_EQ(db->CountParents(second), scalar(QStringLiteral("select count(*) from SEQPART where PART = ?"), {second}));
}

// Through the server: entering a level of 120 entries with the card pictures on disk is one
// round trip until its first screen is painted (it was four: the level, the first entry's
// links twice, the pictures' keys), and shows the same cards.
TEST_F(LevelReading, EnteringALevelThroughTheServerIsOneRoundTripWithTheSameCards)
{
    server = std::make_unique<FirebirdServer>(settings.PASSWORD);
    if (!server->failure().isEmpty())
        GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
    proxy = std::make_unique<DelayProxy>(server->port(), 5);
    ASSERT_TRUE(proxy->failure().isEmpty()) << proxy->failure().toStdString();
    const QString path = stationWithBigGroup(QStringLiteral("server.fdb"), false);
    ASSERT_TRUE(FirebirdServer::giveToServer(path));
    db->setDatabaseName(proxy->databaseName(path));
    db->OpenDatabase();
    ASSERT_TRUE(db->isConnected()) << prompt.texts().join('|').toStdString();
    prompt.clear();
    showPage();

    enterBigGroup(); // the cards made from the database and kept on disk
    const QImage made = screen();
    const int pictures = page->cardPictures().sourceReads();
    ASSERT_GT(pictures, 0);

    for (int round = 0; round < 2; ++round) {
        forgetPicturesInMemory();
        page->TopLevelButtonClick();
        page->FocusBySequence(-1);
        db->qryPart().setCurrentRow(page->cardModel()->rowOfPart(bigGroup));
        screen();
        const int sourceReads = page->cardPictures().sourceReads();
        const int fileReads = page->cardPictures().fileReads();
        proxy->reset();
        page->OpenCatalogEntry();
        const QImage shown = screen();
        const qint64 trips = proxy->counts().roundTrips;
        EXPECT_EQ(trips, 1) << "round " << round;
        EXPECT_EQ(shown, made) << "round " << round;
        EXPECT_EQ(page->cardPictures().sourceReads(), sourceReads);
        EXPECT_GT(page->cardPictures().fileReads(), fileReads);
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
}
