// Entering a catalog level through a server: the level query carries the keys of its first
// cards' pictures and their number of links, so that entering a level across a slow network
// (the delaying proxy, 5 ms each way) is one exchange, with the same rows, cards and keys as
// the separate statements read. On the engine in this process the level reads its rows
// alone (the keys' own statement costs less there).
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
#include "station/DataSets.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>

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
            // The level's order is not the order of the entries' numbers.
            addLink(bigGroup, bigGroup + i, (i * 37) % members + 1);
            if (!gaps || i % 10 != 0)
                exec(QStringLiteral("update PART set THUMBNAIL = ? where PART = ?"), {smallPicture(i), bigGroup + i});
        }
        db->taGraficInterface().commitRetaining();
        db->closeConnection();
        return path;
    }

    // Opens `path` through a server of the test's own, directly or through the delaying proxy.
    bool openThroughServer(const QString& path, bool delayed)
    {
        server = std::make_unique<FirebirdServer>(settings.PASSWORD);
        if (!server->failure().isEmpty())
            return false;
        if (delayed) {
            proxy = std::make_unique<DelayProxy>(server->port(), 5);
            EXPECT_TRUE(proxy->failure().isEmpty()) << proxy->failure().toStdString();
        }
        EXPECT_TRUE(FirebirdServer::giveToServer(path));
        db->closeConnection();
        db->setDatabaseName(delayed ? proxy->databaseName(path) : server->databaseName(path));
        db->OpenDatabase();
        EXPECT_TRUE(db->isConnected()) << prompt.texts().join('|').toStdString();
        prompt.clear();
        return db->isConnected();
    }

    // Every value of every row the level holds, in its order.
    QStringList levelRows()
    {
        QStringList rows;
        RowSet& level = db->qryPart();
        for (int row = 0; row < level.rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < level.columnNames().size(); ++column)
                values << level.valueAt(row, column).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    void enterLevel(int part)
    {
        db->partsLevels.clear();
        db->partsLevels.push_front(GroupLevel{0, QStringLiteral("all")});
        if (part != 0)
            db->partsLevels.push_front(GroupLevel{part, QStringLiteral("Big group")});
        db->OpenCurrentLevel();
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

// Through a server the level has the same rows in the same order as on the engine in this
// process, and its first rows (by the level's order) carry the keys the statement of
// CardPictureKeys reads, for entries with and without a picture and for a picture this
// session changed and has not committed; later rows carry none. In this process the level
// carries no keys.
TEST_F(LevelReading, TheKeysALevelCarriesAreTheKeysTheStatementReads)
{
    const QString path = stationWithBigGroup(QStringLiteral("keys.fdb"), true);
    ASSERT_TRUE(open(path));
    enterLevel(bigGroup);
    ASSERT_EQ(db->qryPart().rowCount(), members);
    const QStringList embedded = levelRows();
    const QStringList columns = db->qryPart().columnNames();
    {
        CardPictureKeys inProcess(*db);
        EXPECT_TRUE(inProcess.takeFromLevel(db->qryPart()).isEmpty());
        EXPECT_EQ(inProcess.statements(), 0);
    }
    QList<int> inOrder;
    for (int row = 0; row < members; ++row)
        inOrder << db->qryPart().valueAt(row, QStringLiteral("PART")).toInt();

    if (!openThroughServer(path, false))
        GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
    const int changed = inOrder.at(2); // a picture this session changes, not committed
    exec(QStringLiteral("update PART set THUMBNAIL = ? where PART = ?"), {smallPicture(999), changed});
    enterLevel(bigGroup);
    EXPECT_EQ(db->qryPart().columnNames(), columns);
    EXPECT_EQ(levelRows(), embedded);

    CardPictureKeys fromLevel(*db);
    const QList<int> taken = fromLevel.takeFromLevel(db->qryPart());
    EXPECT_EQ(taken, inOrder.mid(0, DataSets::kRowsWithPictureKeys));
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
    EXPECT_TRUE(fromLevel.state(changed)->ownChange);
    EXPECT_FALSE(fromLevel.key(changed, QSize(176, 132)).has_value());
    const auto withoutPicture = std::find_if(taken.begin(), taken.end(), [](int part) { return part % 10 == 0; });
    ASSERT_NE(withoutPicture, taken.end());
    EXPECT_FALSE(fromLevel.state(*withoutPicture)->hasPicture);
    const auto withPicture = std::find_if(taken.begin(), taken.end(), [](int part) { return part % 10 != 0; });
    ASSERT_NE(withPicture, taken.end());
    EXPECT_TRUE(fromLevel.key(*withPicture, QSize(176, 132)).has_value());
    // The level lists its entries as before: the keys are not among its columns.
    EXPECT_EQ(db->qryPart().columnIndex(QStringLiteral("KEY_WRITER")), -1);
}

// Through a server the first entry's number of links comes with the level; once the
// transaction writes, it is counted again.
TEST_F(LevelReading, TheFirstEntrysLinksComeWithTheLevelUntilTheTransactionWrites)
{
    const QString path = copyOf(QStringLiteral("demo.fdb"));
    if (!openThroughServer(path, false))
        GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
    enterLevel(0);
    ASSERT_GT(db->qryPart().rowCount(), 1);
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
    const QString path = stationWithBigGroup(QStringLiteral("server.fdb"), false);
    if (!openThroughServer(path, true))
        GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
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
