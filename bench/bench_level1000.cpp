// Descending into a catalog level of 1,000 jobs on the Jobs tab and painting its first
// screen of cards, pictures included (offscreen).
//
// The station is the 1,000-job database of bench_open1000 plus one group ("Großgruppe")
// of 1,000 jobs with their own pictures. The card pictures kept on disk go to a folder of
// the run; the first (unmeasured) round fills it. Measured in one run, alternating rounds,
// medians:
// - the reference: the level query alone (all rows fetched) plus reading and decoding the
//   stored thumbnails of the cards that the first screen shows;
// - the floor: what entering the level must read with the card pictures on disk, straight
//   through the engine's interface on an attachment of its own (statements prepared once,
//   one transaction, rows fetched raw): the level query with all its rows, the keys of the
//   first screen's pictures (blob ids, lengths, writing transactions: one statement; the
//   database's creation time is read once per open, not here), and the first screen's card
//   picture files read whole;
// - ours: JobsPage::OpenCatalogEntry on the group and painting the card view (layout,
//   keys read, card pictures read from disk, drawn), every picture held in memory and every
//   key known forgotten before the round, as in a new session (statements the connection
//   has prepared stay prepared, as the floor's). Entering reads the rows of the first
//   screen before it paints; the rest of the level is read when the event loop runs next,
//   after the measured paint: that time is printed on its own ("the rest of the level"),
//   and every round checks that the level then holds all its rows.
// floor_ratio is the median of each round's ours over the floor measured beside it, in the
// measuring thread's processor time (the machine is shared; the embedded engine works on the
// calling thread); the wall clock is printed too.
// Then the view is scrolled to the end one screen at a time, painting each screen, and the
// reads of each entry's picture are counted (each must be read once at most).
// The last output line is
//   level1000 time_ratio=<ours/reference> floor_ratio=<ours/floor>
// with the targets time_ratio <= 3 and floor_ratio <= 1.5.
//
//   bench_level1000 [basic.fdb [station.fdb]]
// A given station.fdb is made when missing and kept, and used as it is when present.

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "BenchSession.h"
#include "CpuStopwatch.h"
#include "LevelFloor.h"
#include "RawFloor.h"
#include "StationGenerator.h"

#include "pictures/Bmp16.h"
#include "pictures/CardPictureFiles.h"
#include "pictures/ThumbnailCache.h"
#include "catalog/CardPictureKeys.h"
#include "catalog/ui/CardDelegate.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardPixmapCache.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"
#include "jobeditor/ui/TEditForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The rows of the cards whose rectangles meet the viewport.
QList<int> visibleParts(CardView& view)
{
    QList<int> parts;
    const QRect area = view.viewport()->rect();
    CardModel& model = *view.cardModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, model.nameColumn());
        if (view.visualRect(index).intersects(area))
            parts << index.data(CardModel::PartRole).toInt();
    }
    return parts;
}

double referenceRound(TDBModule& db, int group, const QList<int>& firstScreen)
{
    QElapsedTimer timer;
    timer.start();
    {
        FbStatement level(db.taGraficInterface(), levelEntriesSql());
        level.setInt(0, group);
        level.execute();
        int rows = 0;
        while (level.fetch()) {
            for (int c = 0; c < level.columnCount(); ++c)
                (void)level.value(c);
            ++rows;
        }
        level.close();
        FbStatement picture(db.taGraficInterface(), QStringLiteral("select NODE, THUMBNAIL from PART where PART = ?"));
        std::vector<QImage> pictures;
        for (int part : firstScreen) {
            picture.setInt(0, part);
            picture.execute();
            if (picture.fetch())
                pictures.push_back(Bmp16::decode(picture.blob(1)));
            picture.close();
        }
        if (rows != 1000 || int(pictures.size()) != firstScreen.size())
            std::fprintf(stderr, "reference read %d rows and %d pictures\n", rows, int(pictures.size()));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Floor
{
    Floor(const QString& path, const QString& levelSql) : raw(path)
    {
        level = raw.prepare(levelSql);
        keys = raw.prepare(CardPictureKeys::sql());
    }
    CpuStopwatch::Times round(int group, const QList<int>& firstScreen, const QStringList& files)
    {
        CpuStopwatch watch;
        const int rows = raw.run(level, {group});
        std::vector<int> parts(firstScreen.begin(), firstScreen.end());
        parts.resize(CardPictureKeys::kBatch, -1);
        const int keyed = raw.run(keys, parts);
        qint64 bytes = 0;
        for (const QString& name : files) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        const CpuStopwatch::Times times = watch.times();
        if (rows != 1000 || keyed != firstScreen.size() || bytes == 0)
            std::fprintf(stderr, "floor read %d rows, %d keys, %lld bytes of files\n", rows, keyed, qint64(bytes));
        return times;
    }
    RawFloor raw;
    int level = 0;
    int keys = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    StationArguments arguments(argc, argv, QStringLiteral("level1000.fdb"));
    const QString& path = arguments.path;
    try {
        if (!arguments.prepare(QStringLiteral("level1000"), [](const QString& from, const QString& to) {
                StationGenerator::Options options;
                options.bigGroupJobs = 1000;
                StationGenerator::generate(from, to, options);
            }))
            return 1;

        BenchSession session(path);
        if (!session.open())
            return 1;
        TDBModule& db = session.db;
        PrintingPrompt& prompt = session.prompt;
        // The same reads as the session's loader, counted per entry.
        QHash<int, int> reads;
        db.thumbnailCache().setLoader([&db, &reads](int part) {
            ++reads[part];
            StoredThumbnail stored;
            FbStatement st(db.taGraficInterface(), QStringLiteral("select NODE, THUMBNAIL from PART where PART = ?"));
            st.setInt(0, part);
            st.execute();
            if (st.fetch()) {
                stored.exists = true;
                stored.node = st.integer(0);
                stored.bytes = st.blob(1);
            }
            return stored;
        });

        TNameDialogForm names;
        TEditForm editor(db, prompt, session.settings);
        JobsPage page(db, prompt, names, editor);
        const QString cardFolder = arguments.scratch.filePath(QStringLiteral("card-pictures"));
        page.setCardPictureFolder(cardFolder, CardPictureFiles::DefaultByteLimit);
        page.resize(1200, 800);
        page.show();
        db.partsLevels.clear();
        db.partsLevels.push_front(GroupLevel{0, QStringLiteral("all Groups and Jobs")});
        page.databaseOpened();
        QCoreApplication::processEvents();
        CardView& view = *page.cardView();
        const int groupRow = page.cardModel()->rowOfPart(
            db.FindPartByShortName(QStringLiteral("Großgruppe")));
        if (groupRow < 0) {
            std::fprintf(stderr, "no big group\n");
            return 1;
        }
        const int group = page.cardModel()->index(groupRow, 0).data(CardModel::PartRole).toInt();

        Floor floor(path, levelEntriesSql());
        std::vector<double> ours, reference, floors, pairedFloor, oursCpu, floorsCpu, rest;
        QList<int> firstScreen;
        QStringList firstScreenFiles;
        int keyStatements = 0, fileReads = 0;
        for (int round = 0; round < 26; ++round) {
            page.TopLevelButtonClick();
            page.FocusBySequence(-1);
            db.qryPart().setCurrentRow(page.cardModel()->rowOfPart(group));
            QCoreApplication::processEvents(); // the top level is painted
            // As a new session: nothing held in memory, the card pictures on disk (the
            // connection's prepared statements stay, as the floor's do).
            db.thumbnailCache().clear();
            page.cardPictures().clear();
            page.cardPictureKeys().forgetStates();
            reads.clear();
            const int statementsBefore = page.cardPictureKeys().statements();
            const int filesBefore = page.cardPictures().fileReads();

            CpuStopwatch timer;
            page.OpenCatalogEntry();
            view.doItemsLayout();
            const QPixmap screen = view.viewport()->grab();
            const double ms = timer.wallMs();
            const double cpuMs = timer.cpuMs();
            if (round == 0) { // warms the caches of the engine and the file, writes the card files
                firstScreen = visibleParts(view);
                const QSize size = view.cardDelegate()->pictureSize();
                for (int part : firstScreen)
                    if (const auto key = page.cardPictureKeys().key(part, size))
                        firstScreenFiles << cardFolder + QLatin1Char('/') + key->fileName();
                if (reads.size() != firstScreen.size())
                    std::fprintf(stderr, "the first round read %d pictures for %d cards\n", int(reads.size()),
                                 int(firstScreen.size()));
                continue;
            }
            CpuStopwatch restTimer;
            QCoreApplication::processEvents(); // the rest of the level
            rest.push_back(restTimer.cpuMs());
            if (db.qryPart().rowCount() != 1000)
                std::fprintf(stderr, "the level holds %d rows after the event loop ran\n", db.qryPart().rowCount());
            keyStatements = page.cardPictureKeys().statements() - statementsBefore;
            fileReads = page.cardPictures().fileReads() - filesBefore;
            ours.push_back(ms);
            oursCpu.push_back(cpuMs);
            CpuStopwatch::Times floorTimes;
            if (round % 2 == 0) {
                reference.push_back(referenceRound(db, group, firstScreen));
                floorTimes = floor.round(group, firstScreen, firstScreenFiles);
            } else {
                floorTimes = floor.round(group, firstScreen, firstScreenFiles);
                reference.push_back(referenceRound(db, group, firstScreen));
            }
            floors.push_back(floorTimes.wall);
            floorsCpu.push_back(floorTimes.cpu);
            pairedFloor.push_back(cpuMs / floorTimes.cpu);
            if (screen.isNull() || !reads.isEmpty())
                std::fprintf(stderr, "the first screen read %d whole pictures with the card pictures on disk\n",
                             int(reads.size()));
        }
        std::printf("first screen: %d card pictures from disk, %d statements for their keys\n", fileReads,
                    keyStatements);
        std::printf("first screen: %d cards of %d\n", int(firstScreen.size()), page.cardModel()->rowCount());
        {
            // Where the time goes: reading and decoding, and scaling to the card.
            QElapsedTimer step;
            step.start();
            std::vector<QImage> decoded;
            for (int part : firstScreen)
                decoded.push_back(db.thumbnailCache().picture(part));
            const double readMs = double(step.nsecsElapsed()) / 1e6;
            step.restart();
            CardPixmapCache scaling([&decoded, &firstScreen](int part) { return decoded[firstScreen.indexOf(part)]; });
            for (int part : firstScreen)
                (void)scaling.pixmap(part, QSize(176, 132));
            std::printf("  of which (held now) picture(): %.1f ms, scaling to the card: %.1f ms\n", readMs,
                        double(step.nsecsElapsed()) / 1e6);
        }
        std::printf("reference (level query + first-screen thumbnails): median %.1f ms\n", median(reference));
        std::printf("floor (level query + first-screen keys + card files, raw): median %.1f ms wall clock, %.1f ms "
                    "processor time\n", median(floors), median(floorsCpu));
        std::printf("ours: median %.1f ms processor time\n", median(oursCpu));
        std::printf("descend and paint the first screen: median %.1f ms\n", median(ours));
        std::printf("the rest of the level, read after the paint: median %.1f ms processor time\n", median(rest));

        // Scrolling to the end, one screen at a time.
        QScrollBar* bar = view.verticalScrollBar();
        int screens = 1;
        QElapsedTimer scrolling;
        scrolling.start();
        while (bar->value() < bar->maximum()) {
            bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
            (void)view.viewport()->grab();
            ++screens;
        }
        const double scrollMs = double(scrolling.nsecsElapsed()) / 1e6;
        int most = 0;
        for (int count : reads)
            most = std::max(most, count);
        std::printf("scrolled %d screens in %.0f ms (%.1f ms per screen): %d pictures read, at most %d times each, "
                    "%d reads by the card cache\n",
                    screens, scrollMs, scrollMs / std::max(1, screens - 1), int(reads.size()), most,
                    page.cardPictures().sourceReads());
        page.hide();
        db.closeConnection();
        std::printf("wall clock: median over the floor's median %.3f\n", median(ours) / median(floors));
        std::printf("level1000 time_ratio=%.3f floor_ratio=%.3f\n", median(ours) / median(reference),
                    median(pairedFloor));
        return most <= 1 ? 0 : 2;
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
