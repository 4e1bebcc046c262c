// Entering a catalog level through a server: the level query carries the keys of its first
// cards' pictures and their number of links, so that entering a level across a slow network
// (the delaying proxy, 5 ms each way) is one exchange, with the same rows, cards and keys as
// the separate statements read. On the engine in this process the level reads its rows
// alone (the keys' own statement costs less there).
#include "DelayProxy.h"
#include "FirebirdServer.h"
#include "unit/JobFixture.h"

#include "catalog/CardPictureKeys.h"
#include "catalog/LevelFirstScreen.h"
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

    // The big group entered again from the top level, its first screen laid out and painted
    // before the event loop runs; the proxy counts from the entering on. Gives that screen.
    QImage enterBigGroupAgain()
    {
        page->TopLevelButtonClick();
        page->FocusBySequence(-1);
        db->qryPart().setCurrentRow(page->cardModel()->rowOfPart(bigGroup));
        screen();
        if (proxy)
            proxy->reset();
        page->OpenCatalogEntry();
        page->cardView()->doItemsLayout();
        return page->cardView()->viewport()->grab().toImage();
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
// links twice, the pictures' keys), and shows the same cards; the rest of the level is one
// more.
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
        page->cardView()->doItemsLayout();
        const QImage first = page->cardView()->viewport()->grab().toImage();
        EXPECT_EQ(proxy->counts().roundTrips, 1) << "round " << round;
        EXPECT_EQ(first, made) << "round " << round;
        // The rest of the level follows in one more exchange.
        const QImage shown = screen();
        EXPECT_EQ(proxy->counts().roundTrips, 2) << "round " << round;
        EXPECT_EQ(shown, made) << "round " << round;
        EXPECT_EQ(page->cardPictures().sourceReads(), sourceReads);
        EXPECT_GT(page->cardPictures().fileReads(), fileReads);
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
}

namespace {

// Levels whose rows are read by both forms of the level statement: one with texts that look
// like statement syntax or carry umlauts, NULLs in every nullable column, equal and missing
// positions, a link to an entry that does not exist and more entries than a screen shows;
// one with a single entry; one with none.
struct OddLevel
{
    int group;
    int entries;
};
constexpr OddLevel oddBig{8500, 90};
constexpr OddLevel oddOne{8700, 1};
constexpr OddLevel oddEmpty{8800, 0};

} // namespace

class LevelRows : public LevelReading
{
protected:
    QString stationWithOddLevels()
    {
        const QString path = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("odd.fdb"));
        EXPECT_TRUE(open(path));
        const QStringList names = {QStringLiteral("it's \"quoted\""), QStringLiteral("a:PARENT ? -- no comment"),
                                   QStringLiteral("Mutter ÄÖÜ äöüß"), QStringLiteral("  padded  "),
                                   QStringLiteral("/* x */ ; end")};
        for (const OddLevel& level : {oddBig, oddOne, oddEmpty}) {
            addPart(level.group, QStringLiteral("Group %1").arg(level.group), 0);
            addLink(0, level.group, level.group);
            for (int i = 1; i <= level.entries; ++i) {
                const int part = level.group + i;
                addPart(part, names.at(i % names.size()) + QString::number(i));
                // Positions repeat, some are missing; every column that may be NULL is, here and there.
                exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (?, ?, ?, ?)"),
                     {part, level.group, i % 7 == 0 ? QVariant() : QVariant((i * 13) % 40), i % 5 == 0 ? QVariant() : QVariant(i % 2)});
                if (i % 3 == 0)
                    exec(QStringLiteral("update PART set NAME = null, NODE = null, IMAGE_CRC = null, EXTENDED = null "
                                        "where PART = ?"),
                         {part});
                if (i % 4 == 0)
                    exec(QStringLiteral("update PART set THUMBNAIL = ? where PART = ?"), {smallPicture(i), part});
            }
        }
        addLink(oddBig.group, 8999, 3); // no such entry: listed by neither form
        db->taGraficInterface().commitRetaining();
        db->closeConnection();
        return path;
    }

    QStringList levelOf(int group, int firstRows)
    {
        db->partsLevels.clear();
        db->partsLevels.push_front(GroupLevel{0, QStringLiteral("all")});
        db->partsLevels.push_front(GroupLevel{group, QStringLiteral("group")});
        if (firstRows == 0)
            db->OpenCurrentLevel();
        else
            openCurrentLevelFirst(*db, firstRows);
        QCoreApplication::processEvents(); // the rest of the level
        return levelRows();
    }
};

// Through a server the level is read by its own statement (the first screen answered
// first): every value, NULL and order is as the engine in this process reads it, whole at
// once or the first rows first.
TEST_F(LevelRows, EveryLevelReadsTheSameRowsInTheSameOrderThroughAServer)
{
    const QString path = stationWithOddLevels();
    ASSERT_TRUE(open(path));
    QHash<int, QStringList> embedded;
    for (const OddLevel& level : {oddBig, oddOne, oddEmpty}) {
        embedded.insert(level.group, levelOf(level.group, 0));
        EXPECT_EQ(embedded.value(level.group).size(), level.entries) << level.group;
        EXPECT_EQ(levelOf(level.group, 7), embedded.value(level.group)) << level.group;
    }
    // Ordered by position, equal positions by entry, NULL first.
    ASSERT_GT(embedded.value(oddBig.group).size(), 20);
    EXPECT_EQ(embedded.value(oddBig.group).first().section(QLatin1Char('|'), 1, 1), QString());

    if (!openThroughServer(path, false))
        GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
    for (const OddLevel& level : {oddBig, oddOne, oddEmpty}) {
        for (const int firstRows : {0, 7, 500})
            EXPECT_EQ(levelOf(level.group, firstRows), embedded.value(level.group))
                << level.group << " first rows " << firstRows;
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// Entering a level larger than a screen paints its first screen from the rows read first;
// the rest follows when the event loop runs, and a transaction that ends before that still
// leaves the level whole.
TEST_F(LevelReading, EnteringALargeLevelPaintsTheFirstScreenAndTheRestFollows)
{
    const QString path = stationWithBigGroup(QStringLiteral("first.fdb"), true);
    ASSERT_TRUE(open(path));
    prompt.clear(); // the station's own warnings at the open
    enterLevel(bigGroup);
    const QStringList whole = levelRows();
    ASSERT_EQ(whole.size(), members);
    showPage();
    enterBigGroup();
    const QImage complete = screen();
    const int cards = page->cardView()->cardsOnScreen();
    ASSERT_GT(cards, 0);
    ASSERT_LT(cards, members);

    enum class Then { EventLoop, Commit, Rollback };
    for (const Then then : {Then::EventLoop, Then::Commit, Then::Rollback}) {
        page->TopLevelButtonClick();
        page->FocusBySequence(-1);
        db->qryPart().setCurrentRow(page->cardModel()->rowOfPart(bigGroup));
        QCoreApplication::processEvents();
        page->OpenCatalogEntry();
        const int held = db->qryPart().rowCount();
        EXPECT_GE(held, cards);
        EXPECT_LT(held, members);
        page->cardView()->doItemsLayout();
        EXPECT_EQ(page->cardView()->viewport()->grab().toImage(), complete) << int(then);
        if (then == Then::Commit)
            db->taGraficInterface().commit();
        else if (then == Then::Rollback)
            db->taGraficInterface().rollback();
        if (then != Then::EventLoop)
            EXPECT_EQ(levelRows(), whole) << int(then); // before the event loop ran
        QCoreApplication::processEvents();
        EXPECT_EQ(levelRows(), whole) << int(then);
        if (!db->taGraficInterface().isActive())
            db->taGraficInterface().start();
    }
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.texts().join('|').toStdString();
}

// Through the delaying proxy: the first screen of a level larger than it is painted after
// one exchange; the rest of the level comes after the paint.
TEST_F(LevelReading, TheFirstScreenOfALargeLevelThroughTheServerIsOneExchange)
{
    const QString path = stationWithBigGroup(QStringLiteral("proxy.fdb"), true);
    if (!openThroughServer(path, true))
        GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
    enterLevel(bigGroup); // every row at once
    const QStringList whole = levelRows();
    ASSERT_EQ(whole.size(), members);
    showPage();
    enterBigGroup();
    const QImage made = screen();
    for (int round = 0; round < 2; ++round) {
        const QImage shown = enterBigGroupAgain();
        EXPECT_EQ(proxy->counts().roundTrips, 1) << "round " << round;
        EXPECT_LT(db->qryPart().rowCount(), members);
        EXPECT_EQ(shown, made) << "round " << round;
        QCoreApplication::processEvents();
        EXPECT_EQ(levelRows(), whole) << "round " << round;
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// The level read in two pieces, as through a server (here on the engine in this process, where
// every boundary is cheap to try): wherever the first piece ends (among positions left empty,
// among equal positions, after a link to no entry, at the level's last row or beyond it) the
// set holds the first piece's rows at once and, once the rest is read, every row as the whole
// level reads them; also when the transaction commits or rolls back before the rest is read.
TEST_F(LevelRows, ALevelReadInTwoPiecesHasTheSameRowsWhereverTheFirstPieceEnds)
{
    const QString path = stationWithOddLevels();
    ASSERT_TRUE(open(path));
    prompt.clear(); // the station's own warnings at the open
    RowSet& level = db->qryPart();
    const auto readInPieces = [&](int group, int first) {
        DataSets::useLevelSql(level, true);
        level.close();
        level.setParam(QStringLiteral("PARENT"), group);
        level.openFirstRows(first);
    };
    for (const OddLevel& odd : {oddBig, oddOne, oddEmpty}) {
        const QStringList whole = levelOf(odd.group, 0);
        ASSERT_EQ(whole.size(), odd.entries);
        for (int first = 1; first <= odd.entries + 1; ++first) {
            readInPieces(odd.group, first);
            EXPECT_EQ(level.rowCount(), std::min(first, odd.entries)) << odd.group << " first piece " << first;
            level.fetchAll();
            EXPECT_EQ(levelRows(), whole) << odd.group << " first piece " << first;
        }
    }
    const QStringList whole = levelOf(oddBig.group, 0);
    for (const bool commit : {true, false}) {
        for (const int first : {1, 13, oddBig.entries - 1}) {
            readInPieces(oddBig.group, first);
            ASSERT_LT(level.rowCount(), oddBig.entries);
            if (commit)
                db->taGraficInterface().commit();
            else
                db->taGraficInterface().rollback();
            EXPECT_EQ(levelRows(), whole) << (commit ? "commit" : "rollback") << " after " << first;
            db->taGraficInterface().start();
        }
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.texts().join('|').toStdString();
}

// Through the delaying proxy the first screen's exchange carries the first screen's rows (and
// those whose picture keys come along), not the whole level: far fewer bytes than reading the
// whole level. The rest follows in one more exchange when the event loop runs, and the level
// then holds every row.
TEST_F(LevelReading, TheFirstScreenThroughTheServerCarriesItsOwnRowsNotTheWholeLevel)
{
    const QString path = stationWithBigGroup(QStringLiteral("pieces.fdb"), true);
    if (!openThroughServer(path, true))
        GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
    showPage();
    enterBigGroup();
    screen();
    ASSERT_LT(page->cardView()->cardsOnScreen(), members);

    proxy->reset();
    enterLevel(bigGroup); // every row at once
    const DelayProxy::Counts all = proxy->counts();
    const QStringList whole = levelRows();
    ASSERT_EQ(whole.size(), members);
    EXPECT_EQ(all.roundTrips, 1);

    enterBigGroupAgain();
    const DelayProxy::Counts first = proxy->counts();
    EXPECT_EQ(first.roundTrips, 1);
    EXPECT_EQ(db->qryPart().rowCount(), page->cardView()->cardsOnScreen());
    EXPECT_LT(first.bytesDown * 4, all.bytesDown * 3) << first.bytesDown << " bytes against " << all.bytesDown;

    proxy->reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(levelRows(), whole);
    EXPECT_EQ(proxy->counts().roundTrips, 1);
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.texts().join('|').toStdString();
}

// However large the window, the rows read first hold every card its first screen shows: the
// screen painted before the rest of the level is read is the screen painted after it.
// Through the server those rows bring their picture keys too, also when the screen holds
// more cards than a level read whole brings keys for, so painting them asks nothing more.
TEST_F(LevelReading, TheRowsReadFirstHoldEveryCardOfTheFirstScreenAtAnyWindowSize)
{
    const QSize sizes[] = {{1200, 800}, {1201, 801}, {400, 300}, {700, 1000}, {2300, 1300}};
    for (const bool throughServer : {false, true}) {
        const QString path = stationWithBigGroup(QStringLiteral("sizes%1.fdb").arg(int(throughServer)), true);
        if (throughServer) {
            if (!openThroughServer(path, true))
                GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
        } else {
            ASSERT_TRUE(open(path));
            prompt.clear(); // the station's own warnings at the open
        }
        showPage();
        enterBigGroup(); // the pictures read once
        screen();
        for (const QSize& size : sizes) {
            page->resize(size);
            QCoreApplication::processEvents();
            const QImage shown = enterBigGroupAgain();
            const int held = db->qryPart().rowCount();
            const qint64 trips = proxy ? proxy->counts().roundTrips : 0;
            QCoreApplication::processEvents(); // the rest of the level
            ASSERT_EQ(db->qryPart().rowCount(), members);
            const QImage complete = screen();
            EXPECT_EQ(shown, complete) << size.width() << "x" << size.height() << " server " << throughServer;
            int lastShown = -1;
            CardView& view = *page->cardView();
            for (int row = 0; row < members; ++row)
                if (view.visualRect(page->cardModel()->index(row, page->cardModel()->nameColumn()))
                        .intersects(view.viewport()->rect()))
                    lastShown = row;
            EXPECT_GT(held, lastShown) << size.width() << "x" << size.height() << " server " << throughServer;
            if (throughServer) {
                EXPECT_EQ(trips, 1) << size.width() << "x" << size.height();
                if (size == QSize(2300, 1300)) {
                    EXPECT_GT(held, DataSets::kRowsWithPictureKeys);
                    EXPECT_LT(held, members);
                }
            }
        }
        page.reset();
        editor.reset();
        db->closeConnection();
    }
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.texts().join('|').toStdString();
}
