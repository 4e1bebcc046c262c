// The editor on a station database behind a Firebird server across a slow network: a server
// of its own on 127.0.0.1 reached through the delaying proxy (5 ms each way, 10 ms a round
// trip), against the same work embedded in the same run.
//
// The station: 1,000 jobs in one group ("Großgruppe") beside the generated catalog, and a job
// of 200 bolts with pre-torque, final-torque and check-torque steps (600 actions). Measured:
// - job open: JobModel::LoadJob;
// - job save: SaveJob without edits and the closing commit;
// - level: entering the group of 1,000 jobs on the Jobs tab until its first screen is painted,
//   with the pictures already read once (warm picture cache); the rest of the level, read
//   when the event loop runs next, is not measured (the level must then hold every row).
// Both sides run the same engine with the same settings: the server gets the mode and page
// cache of the embedded engine's firebird.conf, both copies of the station share its forced
// writes; a line before the rounds shows what each side has.
// Before the rounds, the harness's own precision: one prepared "select 1 from rdb$database"
// fetched, through the proxy and straight to the server, printed as
//   proxy set_ms=10.0 exchange_ms=<median through the proxy> direct_ms=<median straight> beyond_ms=<x>
// (beyond_ms: what an exchange through the proxy takes beyond its set delay and the direct one).
// Round trips are counted by the proxy in the first round (statements not yet prepared on the
// connection); times are medians of the rounds. The last line is
//   server job_open_rt=<n> job_save_rt=<n> level_rt=<n> job_open_ratio=<x> job_save_ratio=<y> level_ratio=<z>
// (ratio: time through the proxy / time embedded). Needs root and the firebird3.0-server package.
//
//   bench_server [base.fdb [station.fdb]]

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "DelayProxy.h"
#include "FirebirdServer.h"
#include "Job200.h"
#include "StationGenerator.h"

#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/ui/TEditForm.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

using namespace BenchTiming;

namespace {

// The job of 200 bolts, numbered above the generated station's entries, bolts and operations.
constexpr Job200 job{95000, 900001, 30001, 9999};
constexpr int part = job.part;
constexpr int bolts = Job200::bolts;
constexpr int rounds = 5;

struct Figures
{
    std::vector<double> open, save, level;
    std::vector<double> saveWrites; // the save without the closing commit (whose disk flush varies most)
    qint64 openTrips = -1, saveTrips = -1, levelTrips = -1;
};

// The lines of the embedded engine's firebird.conf ($FIREBIRD, else the installed engine's
// folder) that set the engine's mode and page cache, for the server to run as it runs.
QByteArray embeddedEngineSettings()
{
    const QByteArray root = qEnvironmentVariableIsSet("FIREBIRD") ? qgetenv("FIREBIRD")
                                                                  : QByteArray("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    QFile conf(QString::fromLocal8Bit(root) + QStringLiteral("/firebird.conf"));
    QByteArray settings;
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : conf.readAll().split('\n')) {
            const QByteArray key = line.trimmed().split('=').first().trimmed();
            if (key == "ServerMode" || key == "DefaultDbCachePages")
                settings += line.trimmed() + '\n';
        }
    }
    return settings;
}

// "page_buffers=<n> forced_writes=<0|1>" of the open database, as its engine has it.
QString engineFigures(TDBModule& db)
{
    FbStatement st(db.taGraficInterface(), QStringLiteral("select MON$PAGE_BUFFERS, MON$FORCED_WRITES from MON$DATABASE"));
    st.execute();
    if (!st.fetch())
        return QStringLiteral("unknown");
    return QStringLiteral("page_buffers=%1 forced_writes=%2").arg(st.integer(0)).arg(st.integer(1));
}

// One round on the open session: the job opened and saved, then the level entered.
bool round(BenchSession& session, JobsPage& page, int group, DelayProxy* proxy, Figures& figures)
{
    TDBModule& db = session.db;
    const auto trips = [proxy] { return proxy ? proxy->counts().roundTrips : 0; };
    {
        JobModel model(db, session.settings);
        tTighteningFrame frame(model);
        model.setFrame(&frame);
        if (proxy)
            proxy->reset();
        QElapsedTimer timer;
        timer.start();
        model.LoadJob(part);
        figures.open.push_back(timer.nsecsElapsed() / 1e6);
        const qint64 openTrips = trips();
        if (frame.left().recordCount() != 3 * bolts) {
            std::fprintf(stderr, "the job did not load whole\n");
            return false;
        }
        if (proxy)
            proxy->reset();
        timer.restart();
        model.SaveJob();
        figures.saveWrites.push_back(timer.nsecsElapsed() / 1e6);
        model.CloseJob(1);
        figures.save.push_back(timer.nsecsElapsed() / 1e6);
        if (figures.openTrips < 0) {
            figures.openTrips = openTrips;
            figures.saveTrips = trips();
        }
    }
    page.TopLevelButtonClick();
    page.FocusBySequence(-1);
    db.qryPart().setCurrentRow(page.cardModel()->rowOfPart(group));
    QCoreApplication::processEvents();
    if (proxy)
        proxy->reset();
    QElapsedTimer timer;
    timer.start();
    page.OpenCatalogEntry();
    page.cardView()->doItemsLayout();
    const QPixmap screen = page.cardView()->viewport()->grab();
    figures.level.push_back(timer.nsecsElapsed() / 1e6);
    // The first entering reads the pictures; the warm cache is measured from the second on.
    if (figures.level.size() == 2)
        figures.levelTrips = trips();
    // The rest of the level follows the paint.
    QCoreApplication::processEvents();
    if (db.qryPart().rowCount() != 1000) {
        std::fprintf(stderr, "the level holds %d rows after the event loop ran\n", db.qryPart().rowCount());
        return false;
    }
    return !screen.isNull();
}

// Median milliseconds of one trivial exchange with the database `name`.
double trivialExchange(const QString& name, const ProgramSettings& settings)
{
    FbConnection connection;
    connection.setDatabaseName(name);
    connection.setCredentials(settings.USER, settings.PASSWORD);
    connection.open();
    connection.defaultTransaction().start();
    std::vector<double> times;
    {
        FbStatement select(connection.defaultTransaction(), QStringLiteral("select 1 from rdb$database"));
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer timer;
            timer.start();
            select.execute();
            select.fetch();
            select.close();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    connection.close();
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    StationArguments arguments(argc, argv, QStringLiteral("server1000.fdb"));
    try {
        // The station with the job, kept in the bench cache (raise the number with every change
        // to what is made here).
        const bool ready = arguments.prepare(QStringLiteral("server1000-1"), [](const QString& base, const QString& path) {
            StationGenerator::Options options;
            options.bigGroupJobs = 1000;
            StationGenerator::generate(base, path, options);
            BenchSession maker(path);
            if (!maker.open())
                throw FbError(QStringLiteral("cannot open %1").arg(path));
            job.create(maker.db.taGraficInterface());
            maker.db.taGraficInterface().commitRetaining();
            maker.db.closeConnection();
        });
        if (!ready)
            return 1;
        // The fresh copy made for this run is the embedded one (a given station is copied).
        const QString embeddedPath =
            arguments.given ? arguments.scratch.filePath(QStringLiteral("embedded.fdb")) : arguments.path;
        const QString serverPath = arguments.scratch.filePath(QStringLiteral("server.fdb"));
        for (const QString& copy : {embeddedPath, serverPath}) {
            if (copy == arguments.path) {
                QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
                continue;
            }
            QFile::remove(copy);
            if (!QFile::copy(arguments.path, copy)) {
                std::fprintf(stderr, "cannot copy the station\n");
                return 1;
            }
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        BenchSession session(embeddedPath);
        const QByteArray engineSettings = embeddedEngineSettings();
        FirebirdServer server(session.settings.PASSWORD, engineSettings);
        if (!server.failure().isEmpty()) {
            std::fprintf(stderr, "no server: %s\n", qPrintable(server.failure()));
            return 1;
        }
        if (!FirebirdServer::giveToServer(serverPath)) {
            std::fprintf(stderr, "cannot hand the station to the server\n");
            return 1;
        }
        DelayProxy proxy(server.port(), 5);
        if (!proxy.failure().isEmpty()) {
            std::fprintf(stderr, "no proxy: %s\n", qPrintable(proxy.failure()));
            return 1;
        }

        {
            const double through = trivialExchange(proxy.databaseName(serverPath), session.settings);
            const double direct = trivialExchange(server.databaseName(serverPath), session.settings);
            std::printf("proxy set_ms=10.0 exchange_ms=%.2f direct_ms=%.2f beyond_ms=%.2f\n", through, direct,
                        through - 10.0 - direct);
            std::fflush(stdout);
        }

        TDBModule& db = session.db;
        TNameDialogForm names;
        TEditForm editor(db, session.prompt, session.settings);
        JobsPage page(db, session.prompt, names, editor);
        page.resize(1200, 800);
        page.show();
        Figures embedded, remote;
        for (int r = 0; r < rounds; ++r) {
            for (bool throughProxy : {false, true}) {
                db.setDatabaseName(throughProxy ? proxy.databaseName(serverPath) : embeddedPath);
                if (!session.open())
                    return 1;
                db.partsLevels.clear();
                db.partsLevels.push_front(GroupLevel{0, QStringLiteral("all Groups and Jobs")});
                page.databaseOpened();
                QCoreApplication::processEvents();
                const int group = db.FindPartByShortName(QStringLiteral("Großgruppe"));
                Figures& figures = throughProxy ? remote : embedded;
                if (r == 0)
                    std::printf("engine %s: %s %s\n", throughProxy ? "server" : "embedded", qPrintable(engineFigures(db)),
                                engineSettings.isEmpty() ? "mode and cache as the engine's defaults"
                                                         : engineSettings.simplified().constData());
                // Each connection enters the level once before the measured rounds, so that its
                // pictures are read (warm cache); the first round's statements are prepared anew.
                if (!round(session, page, group, throughProxy ? &proxy : nullptr, figures))
                    return 1;
                db.closeConnection();
                std::printf("round %d %s: open_ms=%.1f save_ms=%.1f level_ms=%.1f\n", r + 1,
                            throughProxy ? "server" : "embedded", figures.open.back(), figures.save.back(),
                            figures.level.back());
                std::fflush(stdout);
            }
        }
        page.hide();
        std::printf("medians embedded: open_ms=%.1f save_ms=%.1f level_ms=%.1f\n", median(embedded.open),
                    median(embedded.save), median(embedded.level));
        std::printf("medians server: open_ms=%.1f save_ms=%.1f level_ms=%.1f\n", median(remote.open), median(remote.save),
                    median(remote.level));
        std::printf("save without the commit: embedded_ms=%.1f server_ms=%.1f ratio=%.2f\n", median(embedded.saveWrites),
                    median(remote.saveWrites), median(remote.saveWrites) / median(embedded.saveWrites));
        std::printf("server job_open_rt=%lld job_save_rt=%lld level_rt=%lld job_open_ratio=%.2f job_save_ratio=%.2f "
                    "level_ratio=%.2f\n",
                    remote.openTrips, remote.saveTrips, remote.levelTrips, median(remote.open) / median(embedded.open),
                    median(remote.save) / median(embedded.save), median(remote.level) / median(embedded.level));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
