// The editor on a station database behind a Firebird server across a slow network: a server
// of its own on 127.0.0.1 reached through the delaying proxy (5 ms each way, 10 ms a round
// trip), against the same work embedded in the same run.
//
// The station: 1,000 jobs in one group ("Großgruppe") beside the generated catalog, and a job
// of 200 bolts with pre-torque, final-torque and check-torque steps (600 actions). Measured:
// - job open: JobModel::LoadJob;
// - job save: SaveJob without edits and the closing commit;
// - level: entering the group of 1,000 jobs on the Jobs tab until its first screen is painted,
//   with the pictures already read once (warm picture cache).
// Round trips are counted by the proxy in the first round (statements not yet prepared on the
// connection); times are medians of the rounds. The last line is
//   server job_open_rt=<n> job_save_rt=<n> level_rt=<n> job_open_ratio=<x> job_save_ratio=<y> level_ratio=<z>
// (ratio: time through the proxy / time embedded). Needs root and the firebird3.0-server package.
//
//   bench_server [base.fdb [station.fdb]]

#include "BenchArguments.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "DelayProxy.h"
#include "FirebirdServer.h"
#include "StationGenerator.h"

#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/TNameDialogForm.h"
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

// Numbers above those of the generated station's entries, bolts and operations.
constexpr int part = 95000;
constexpr int bolts = 200;
constexpr int operations = 20;
constexpr int rounds = 5;
constexpr int firstBolt = 900001;
constexpr int firstOperation = 30001;

void run(FbTransaction& tr, const QString& sql, const QVariantList& params = {})
{
    FbStatement st(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        st.setValue(i, params.at(i));
    st.execute();
}

// The job of 200 bolts (as bench_job200 makes it).
void createJob(FbTransaction& tr)
{
    run(tr, QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (?, 'job200', '', 1, 0, 1)"),
        {part});
    run(tr, QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (?, 0, 9999, 0)"), {part});
    for (int op = 0; op < operations; ++op) {
        const int var1 = firstOperation + op;
        run(tr, QStringLiteral("insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                               "values (?, 25, 23, 27, 45, 30, 60, 0, ?)"),
            {var1, QStringLiteral("Operation %1").arg(op + 1)});
        for (int seq = 1; seq <= 2; ++seq)
            run(tr, QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) values (?, ?, ?, ?, 0, 0)"),
                {var1, seq, op + 1, seq});
    }
    FbStatement bolt(tr, QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (?, ?, ?, ?, 0)"));
    FbStatement marker(tr, QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (?, ?, ?, 25)"));
    FbStatement task(tr, QStringLiteral("insert into TT_TASK_PARAMS (TASK, NAME, VAL) values (?, 'schraube', ?)"));
    FbStatement action(tr, QStringLiteral("insert into TT_ACTION_PARAMS (TASK, STEP, NAME, VAL) values (?, 0, 'hinweis', ?)"));
    FbStatement aktion(tr, QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) "
                                          "values (gen_id(GEN_AKTION_ID, 1), ?, ?, ?, ?, ?) returning AKTION"));
    FbStatement step(tr, QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (?, ?)"));
    for (int stage = -1; stage <= 1; ++stage) {
        for (int b = 0; b < bolts; ++b) {
            const int id = firstBolt + b;
            if (stage == -1) {
                bolt.setInt(0, id);
                bolt.setText(1, QStringLiteral("S%1").arg(b + 1));
                bolt.setInt(2, part);
                bolt.setInt(3, b + 1);
                bolt.execute();
                marker.setInt(0, id);
                marker.setDouble(1, 0.05 + 0.9 * (b % 20) / 19.0);
                marker.setDouble(2, 0.05 + 0.9 * (b / 20) / 9.0);
                marker.execute();
                task.setInt(0, id);
                task.setText(1, QStringLiteral("M8x%1").arg(20 + b % 5 * 5));
                task.execute();
                action.setInt(0, id);
                action.setText(1, QStringLiteral("Hinweis %1").arg(b + 1));
                action.execute();
            }
            const int op = stage == -1 ? b % 7 : stage == 0 ? 7 + b % 7 : 14 + b % 6;
            aktion.setInt(0, id);
            aktion.setText(1, QStringLiteral("S%1 stage").arg(b + 1));
            aktion.setInt(2, stage);
            aktion.setInt(3, firstOperation + op);
            aktion.setInt(4, firstOperation + op);
            aktion.execute();
            const int aktionId = aktion.fetch() ? aktion.integer(0) : 0;
            step.setInt(0, (stage + 1) * bolts + b + 1);
            step.setInt(1, aktionId);
            step.execute();
        }
    }
    run(tr, QStringLiteral("insert into TT_JOB_PARAMS (JOB, NAME, VAL) values (?, 'taktzeit', '60')"), {part});
}

struct Figures
{
    std::vector<double> open, save, level;
    qint64 openTrips = -1, saveTrips = -1, levelTrips = -1;
};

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
    return !screen.isNull();
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    const StationArguments arguments(argc, argv, QStringLiteral("server1000.fdb"));
    try {
        if (!QFileInfo::exists(arguments.path)) {
            StationGenerator::Options options;
            options.bigGroupJobs = 1000;
            StationGenerator::generate(arguments.base, arguments.path, options);
            BenchSession maker(arguments.path);
            if (!maker.open())
                return 1;
            createJob(maker.db.taGraficInterface());
            maker.db.taGraficInterface().commitRetaining();
            maker.db.closeConnection();
        }
        const QString embeddedPath = arguments.scratch.filePath(QStringLiteral("embedded.fdb"));
        const QString serverPath = arguments.scratch.filePath(QStringLiteral("server.fdb"));
        for (const QString& copy : {embeddedPath, serverPath}) {
            QFile::remove(copy);
            if (!QFile::copy(arguments.path, copy)) {
                std::fprintf(stderr, "cannot copy the station\n");
                return 1;
            }
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        BenchSession session(embeddedPath);
        FirebirdServer server(session.settings.PASSWORD);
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
