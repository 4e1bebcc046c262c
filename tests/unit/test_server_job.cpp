// A job through a Firebird server of the test's own, reached through the delaying proxy
// (5 ms each way): the proxy's own counting and delay, the job opened, edited and saved in
// few round trips with the same rows as embedded, and a connection lost during a save.
#include "DatabaseDump.h"
#include "JobEdits.h"
#include "ServerJobFixture.h"

#include "base/Translation.h"
#include "catalog/FamilyContent.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "jobeditor/JobFingerprint.h"

#include <QRegularExpression>

#include <QElapsedTimer>
#include <signal.h>

namespace {

const QStringList jobTables = {QStringLiteral("BOLT"),           QStringLiteral("BOLTS_POSITION"),
                               QStringLiteral("AKTION"),         QStringLiteral("ABLAUF"),
                               QStringLiteral("AKTION_01"),      QStringLiteral("AKTION_02"),
                               QStringLiteral("TT_TASK_PARAMS"), QStringLiteral("TT_ACTION_PARAMS"),
                               QStringLiteral("TT_JOB_PARAMS")};

QMap<QString, QStringList> jobRows(FbTransaction& tr)
{
    QMap<QString, QStringList> rows = dumpTables(tr);
    for (auto it = rows.begin(); it != rows.end();)
        it = jobTables.contains(it.key()) ? std::next(it) : rows.erase(it);
    return rows;
}

constexpr int largeJob = 7000;

} // namespace

class ServerJob : public ServerJobTest
{
protected:
    void SetUp() override
    {
        ServerJobTest::SetUp();
        if (IsSkipped())
            return;
        proxy = std::make_unique<DelayProxy>(server->port(), 5);
        ASSERT_TRUE(proxy->failure().isEmpty()) << proxy->failure().toStdString();
    }

    // A copy of demo.fdb that the server may open.
    QString serverCopy(const QString& name)
    {
        const QString path = copyOf(QStringLiteral("demo.fdb"), name);
        EXPECT_TRUE(FirebirdServer::giveToServer(path));
        return path;
    }

    bool openThroughProxy(const QString& path)
    {
        db->closeConnection();
        db->setDatabaseName(proxy->databaseName(path));
        db->OpenDatabase();
        prompt.clear();
        return db->isConnected();
    }

};

TEST_F(ServerJob, TheProxyDelaysEachRoundTripCountsItAndEndsByItsProcessId)
{
    const QString path = serverCopy(QStringLiteral("plain.fdb"));
    FbConnection connection;
    connection.setDatabaseName(proxy->databaseName(path));
    connection.setCredentials(settings.USER, settings.PASSWORD);
    connection.open();
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement st(tr, QStringLiteral("select count(*) from RDB$DATABASE"));
    proxy->reset();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 5; ++i) {
        st.execute();
        ASSERT_TRUE(st.fetch());
        st.close();
    }
    const qint64 elapsed = timer.elapsed();
    const DelayProxy::Counts counts = proxy->counts();
    EXPECT_GE(counts.roundTrips, 5);
    EXPECT_LE(counts.roundTrips, 15);
    EXPECT_GE(elapsed, counts.roundTrips * 10);
    EXPECT_GT(counts.bytesUp, 0);
    EXPECT_GT(counts.bytesDown, 0);
    EXPECT_EQ(counts.connections, 1);

    const qint64 pid = proxy->pid();
    ASSERT_GT(pid, 0);
    proxy->stop();
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
    try {
        st.execute();
        st.fetch();
        FAIL() << "the statement ran without the proxy";
    } catch (const FbError& error) {
        EXPECT_TRUE(error.isConnectionLost()) << error.text().toStdString() << " " << error.gdsCode();
    }
    connection.close();
}

TEST_F(ServerJob, AJobOpenedEditedAndSavedThroughTheProxyEqualsTheSameWorkEmbeddedInFewRoundTrips)
{
    // Embedded.
    ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"), QStringLiteral("embedded.fdb"))));
    createLargeJob(db->taGraficInterface(), largeJob, 60);
    db->taGraficInterface().commitRetaining();
    load(largeJob);
    ASSERT_EQ(editSaveAndClose(*model, *frame, 1), QStringLiteral("saved"));
    const QMap<QString, QStringList> embedded = jobRows(db->taGraficInterface());
    model.reset();
    frame.reset();

    // Through the server and the proxy.
    ASSERT_TRUE(openThroughProxy(serverCopy(QStringLiteral("server.fdb")))) << prompt.texts().join('|').toStdString();
    createLargeJob(db->taGraficInterface(), largeJob, 60);
    db->taGraficInterface().commitRetaining();
    makeModel();
    proxy->reset();
    load(largeJob);
    const qint64 openTrips = proxy->counts().roundTrips;
    ASSERT_EQ(frame->left().recordCount(), 180);
    proxy->reset();
    ASSERT_EQ(editSaveAndClose(*model, *frame, 1), QStringLiteral("saved"));
    const qint64 saveTrips = proxy->counts().roundTrips;
    const QMap<QString, QStringList> throughServer = jobRows(db->taGraficInterface());

    ASSERT_EQ(throughServer.keys(), embedded.keys());
    for (const QString& table : embedded.keys())
        EXPECT_EQ(throughServer.value(table), embedded.value(table)) << table.toStdString();
    EXPECT_GT(openTrips, 0);
    EXPECT_LE(openTrips, 40);
    EXPECT_GT(saveTrips, 0);
    EXPECT_LE(saveTrips, 40);
}

// The open through a server: one statement reads every row of the job and then takes the
// stored sequence, the actions and the job's own tool rows out of the transaction: its
// preparation, its execution with the first rows, the rest of the rows; the second open on
// the connection prepares nothing. What is read is what the same open reads embedded, also for a job whose
// operation another job uses (the notice names it, its tool rows stay).
TEST_F(ServerJob, AJobOpensInAFewExchangesAsItOpensEmbedded)
{
    struct Opened
    {
        QByteArray job;
        QString notice;
        QMap<QString, QStringList> rows; // after the open, in its transaction
        qint64 firstTrips = 0;
        qint64 secondTrips = 0;
    };
    const auto openJob = [this](bool throughServer) {
        Opened opened;
        if (throughServer)
            EXPECT_TRUE(openThroughProxy(serverCopy(QStringLiteral("server.fdb"))));
        else
            EXPECT_TRUE(open(copyOf(QStringLiteral("demo.fdb"), QStringLiteral("embedded.fdb"))));
        createLargeJob(db->taGraficInterface(), largeJob, 60);
        // The lowest action of another job takes the large job's first operation.
        exec(QStringLiteral("update AKTION set VAR1 = 9101, VAR2 = 9101 where AKTION = (select min(A.AKTION) from "
                            "AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART <> ?)"),
             {largeJob});
        db->taGraficInterface().commitRetaining();
        makeModel();
        for (int time = 1; time <= 2; ++time) {
            if (throughServer)
                proxy->reset();
            load(largeJob);
            (time == 1 ? opened.firstTrips : opened.secondTrips) = throughServer ? proxy->counts().roundTrips : 0;
            opened.job = jobFingerprint(*model);
            opened.notice = model->loadNotice();
            opened.rows = jobRows(db->taGraficInterface());
            model->CloseJob(2);
        }
        model.reset();
        frame.reset();
        db->closeConnection();
        return opened;
    };
    const Opened embedded = openJob(false);
    const Opened throughServer = openJob(true);

    EXPECT_EQ(throughServer.job, embedded.job);
    EXPECT_EQ(throughServer.notice, embedded.notice);
    EXPECT_TRUE(embedded.notice.contains(QStringLiteral("Operation \"Large op 1\" is also used by \"")))
        << embedded.notice.toStdString();
    EXPECT_EQ(throughServer.rows, embedded.rows);
    EXPECT_EQ(embedded.rows.value(QStringLiteral("AKTION_02")).filter(QRegularExpression(QStringLiteral("^9101\\|"))).size(), 2)
        << "the shared operation's tool rows stay";
    EXPECT_GT(throughServer.firstTrips, 0);
    EXPECT_LE(throughServer.firstTrips, 3);
    EXPECT_LE(throughServer.secondTrips, 2);
}

// The save through a server: every row, marker places and limits among them, in one packed
// block, prepared and then executed once, and the commit: 3 exchanges on a connection that
// has not saved yet. A job of 300 bolts outgrows one execution (its steps alone outgrow the
// room): the savepoint goes before the first execution and its release after the last, and
// the order of the rows is kept.
TEST_F(ServerJob, AnEditedJobIsSavedInAHandfulOfExchangesWithTheSameRowsAsEmbedded)
{
    struct Case
    {
        int bolts;
        qint64 mostTrips;
    };
    for (const Case c : {Case{60, 3}, Case{300, 6}}) {
        SCOPED_TRACE(c.bolts);
        ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"), QStringLiteral("embedded%1.fdb").arg(c.bolts))));
        createLargeJob(db->taGraficInterface(), largeJob, c.bolts);
        db->taGraficInterface().commitRetaining();
        makeModel();
        load(largeJob);
        ASSERT_EQ(editSaveAndClose(*model, *frame, 3), QStringLiteral("saved"));
        const QMap<QString, QStringList> embedded = jobRows(db->taGraficInterface());

        ASSERT_TRUE(openThroughProxy(serverCopy(QStringLiteral("server%1.fdb").arg(c.bolts))));
        createLargeJob(db->taGraficInterface(), largeJob, c.bolts);
        db->taGraficInterface().commitRetaining();
        makeModel();
        load(largeJob);
        ASSERT_EQ(frame->left().recordCount(), 3 * c.bolts);
        // The edits' own statements (made as the planner makes them) are not the save's.
        editJob(*model, *frame, 3);
        proxy->reset();
        model->SaveJob();
        model->CloseJob(1);
        const qint64 saveTrips = proxy->counts().roundTrips;
        EXPECT_EQ(jobRows(db->taGraficInterface()), embedded);
        EXPECT_GT(saveTrips, 0);
        EXPECT_LE(saveTrips, c.mostTrips);
        model.reset();
        frame.reset();
        db->closeConnection();
    }
}

// A save through the server that the engine refuses in its last row (a step description
// longer than the column): nothing of it stays, whether it ran as one execution or as
// several behind the savepoint, the engine's text is shown, and the corrected save then
// writes every row once.
TEST_F(ServerJob, ASaveRefusedInItsLastRowLeavesNothingAndTheCorrectedSaveWritesEveryRowOnce)
{
    for (const int bolts : {60, 300}) {
        SCOPED_TRACE(bolts);
        ASSERT_TRUE(openThroughProxy(serverCopy(QStringLiteral("refused%1.fdb").arg(bolts))));
        createLargeJob(db->taGraficInterface(), largeJob, bolts);
        db->taGraficInterface().commitRetaining();
        makeModel();
        load(largeJob);
        editJob(*model, *frame, 2);
        const int last = left().recordCount() - 1;
        left().setDescription(last, QByteArray(300, 'x'));
        const QMap<QString, QStringList> before = jobRows(db->taGraficInterface());
        prompt.clear();
        try {
            model->SaveJob();
            ADD_FAILURE() << "the save went through";
        } catch (const JobError& error) {
            EXPECT_EQ(error.text(), _("The job was not saved."));
        }
        EXPECT_EQ(errors().size(), 1);
        EXPECT_EQ(jobRows(db->taGraficInterface()), before);

        prompt.clear();
        left().setDescription(last, QByteArray());
        model->SaveJob();
        const int steps = left().recordCount();
        model->CloseJob(1);
        EXPECT_TRUE(errors().isEmpty());
        const QString ofTheJob = QStringLiteral(" join BOLT B on B.BOLT = A.BOLT where B.PART = ?");
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ABLAUF L join AKTION A on A.AKTION = L.AKTION") + ofTheJob,
                         {largeJob}),
                  steps);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION A") + ofTheJob, {largeJob}), steps);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from TT_TASK_PARAMS T join BOLT B on B.BOLT = T.TASK "
                                        "where B.PART = ? and T.VAL = ?"),
                         {largeJob, QStringLiteral("M10 '2'")}),
                  1);
        model.reset();
        frame.reset();
        db->closeConnection();
    }
}

TEST_F(ServerJob, AConnectionLostDuringASaveSaysSoAndTheDatabaseHoldsNothingOfTheSave)
{
    const QString path = serverCopy(QStringLiteral("lost.fdb"));
    ASSERT_TRUE(openThroughProxy(path));
    createLargeJob(db->taGraficInterface(), largeJob, 60);
    db->taGraficInterface().commitRetaining();
    const QMap<QString, QStringList> before = jobRows(db->taGraficInterface());
    load(largeJob);
    editJob(*model, *frame, 1);
    // The network goes away during the save: after its first exchange (the block's preparation),
    // before the block's execution is answered.
    proxy->cutAfter(1);
    try {
        model->SaveJob();
        FAIL() << "the save succeeded without a connection";
    } catch (const JobError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("connection to the database server was lost")))
            << error.text().toStdString();
    }
    model->CloseJob(2);
    proxy->stop();
    db->closeConnection();

    FbConnection direct;
    direct.setDatabaseName(server->databaseName(path));
    direct.setCredentials(settings.USER, settings.PASSWORD);
    direct.open();
    direct.defaultTransaction().startReadOnly();
    const QMap<QString, QStringList> after = jobRows(direct.defaultTransaction());
    EXPECT_EQ(after, before);
    direct.close();
}

TEST_F(ServerJob, AFamilysContentWithItsGroupsIsReadInAFewRoundTrips)
{
    ASSERT_TRUE(openThroughProxy(serverCopy(QStringLiteral("families.fdb"))));
    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (900, 'Family of groups')"));
    for (int g = 0; g < 10; ++g) {
        const int group = 9000 + g * 10;
        addPart(group, QStringLiteral("Group %1").arg(g), 0);
        for (int j = 1; j <= 2; ++j) {
            addPart(group + j, QStringLiteral("Job %1.%2").arg(g).arg(j));
            addLink(group, group + j, j);
        }
        exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (900, ?, ?)"), {group, g + 1});
    }
    proxy->reset();
    const QVector<FamilyContentRow> rows = FamilyContent::Read(*db, 900);
    const qint64 trips = proxy->counts().roundTrips;
    ASSERT_EQ(rows.size(), 10);
    for (const FamilyContentRow& row : rows) {
        ASSERT_EQ(row.members.size(), 2) << row.name.toStdString();
        EXPECT_EQ(row.members.at(0).name, QStringLiteral("Job %1.1").arg(row.seq - 1));
    }
    EXPECT_EQ(rows.last().members.last().number, 30);
    EXPECT_LE(trips, 8);
}

// The models grid follows the focused family and the masks grid the focused entry: each new
// family or entry is one reading of a statement that stays prepared (its execution and its
// rows: two round trips; preparing it anew each time made three), with the same rows as a
// plain query.
TEST_F(ServerJob, TheModelsAndMasksGridsOpenInTwoRoundTripsEachForEveryFamilyAndEntry)
{
    ASSERT_TRUE(openThroughProxy(serverCopy(QStringLiteral("grids.fdb"))));
    const auto codes = [this](const char* sql, const QVariantList& params) {
        QStringList lines;
        FbStatement st(db->taGraficInterface(), QString::fromLatin1(sql));
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
        while (st.fetch())
            lines << st.text(0).trimmed();
        return lines;
    };
    const auto shown = [](RowSet& rows, const char* column) {
        rows.fetchAll();
        QStringList lines;
        for (int row = 0; row < rows.rowCount(); ++row)
            lines << rows.valueAt(row, QLatin1String(column)).toString().trimmed();
        return lines;
    };
    // The tab has shown a family and an entry once since the open.
    ASSERT_TRUE(db->OpenModels(1));
    ASSERT_TRUE(db->OpenBarcodes(1012, 1));

    struct Focus
    {
        int family;
        int part;
    };
    for (const Focus focus : {Focus{2, 200}, Focus{3, 1008}, Focus{1, 100}, Focus{1, 1012}, Focus{2, 1009}}) {
        proxy->reset();
        ASSERT_TRUE(db->OpenModels(focus.family));
        const qint64 modelTrips = proxy->counts().roundTrips;
        proxy->reset();
        ASSERT_TRUE(db->OpenBarcodes(focus.part, focus.family));
        const qint64 maskTrips = proxy->counts().roundTrips;
        EXPECT_LE(modelTrips, 2) << focus.family;
        EXPECT_LE(maskTrips, 2) << focus.family << " " << focus.part;
        EXPECT_EQ(shown(db->qryTotalTyp(), "NAME"),
                  codes("select NAME from TOTALTYP where GENERIC = ?", {focus.family}));
        EXPECT_EQ(shown(db->qryBarCode(), "CODE"),
                  codes("select CODE from PARTCODE where PART = ? and GENERIC = ? order by SEQ",
                        {focus.part, focus.family}));
    }
    EXPECT_EQ(shown(db->qryBarCode(), "CODE"), QStringList{QStringLiteral("DN50-PN16-?")});
}
