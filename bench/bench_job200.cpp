// A tightening job of 200 bolts with pre-torque, final-torque and check-torque steps (600
// actions), 20 operations with two tool rows each and properties on every bolt:
// - load: LoadJob against isql-fb running the same reads and deletions as one script in one
//   transaction;
// - save: SaveJob against isql-fb running, as one script in one transaction, the writes
//   the save made (read back from the database after it);
// - paint: drawing all 200 markers on the picture panel of the real editor window
//   (offscreen) against a panel of 200 plain squares of the same sizes and places.
// - the floor of load and save: the same rows read and written in-process by statements
//   prepared once in the main transaction (set-based reads, one execution per written row,
//   the writes behind the savepoint the save must have).
// Every round opens the database anew; medians of several rounds. Last line: "job200 load_ratio=<x> save_ratio=<y> paint_ratio=<z>
// load_floor_ratio=<a> save_floor_ratio=<b>".
//
// The load's floor prepares its statements before it is timed, and the program prepares its
// statements once per connection, as a planner opens many jobs over one connection. So both
// sides read the job twice on each fresh connection, rolling the first read back: the first
// read with the preparing of the statements (the floor's preparing timed with it), the
// second with the statements prepared. load_floor_ratio compares the second reads (the
// program's later opens against the floor as it is); the line before the last gives the
// first reads, "job200 first_load_ms=<x> floor_first_load_ms=<y> first_load_floor_ratio=<z>"
// (a job opened first after the database was opened, against the floor with its preparing).

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "CpuStopwatch.h"
#include "Job200.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/ui/ImagePanel.h"
#include "jobeditor/ui/MarkerControl.h"
#include "jobeditor/ui/TEditForm.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace BenchTiming;

namespace {

// isql-fb running a script file in one go, stopping at the first error.
QStringList isqlArguments(const QString& scriptPath, const QString& database)
{
    return {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
            QStringLiteral("-i"), scriptPath, database};
}

constexpr Job200 job{}; // its numbers are free in basic.fdb
constexpr int part = job.part;
constexpr int bolts = Job200::bolts;
constexpr int operations = Job200::operations;
constexpr int rounds = 6;
constexpr int paintRounds = 9;
constexpr int firstBolt = job.firstBolt;
constexpr int firstOperation = job.firstOperation;

QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString literal(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return quoted(value.toString());
    }
}

// One statement's rows as literal value lists.
QList<QStringList> rowsOf(FbTransaction& tr, const QString& sql)
{
    FbStatement st(tr, sql);
    st.execute();
    QList<QStringList> out;
    while (st.fetch()) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c)
            cells << literal(st.value(c));
        out << cells;
    }
    return out;
}

QString withPart(const QString& sql)
{
    QString text = sql;
    text.replace(QStringLiteral(":PART"), QString::number(part));
    return text + QStringLiteral(";\n");
}

// What LoadJob reads and deletes, as one script.
QByteArray loadScript(TDBModule& db)
{
    QString s;
    s += withPart(db.qryBolts().sql());
    for (int b = 0; b < bolts; ++b) {
        s += QStringLiteral("select * from TT_TASK_PARAMS where TASK = %1;\n").arg(firstBolt + b);
        s += QStringLiteral("select * from TT_ACTION_PARAMS where TASK = %1;\n").arg(firstBolt + b);
    }
    s += QStringLiteral("select NAME, VAL from TT_JOB_PARAMS where JOB = %1;\n").arg(part);
    s += withPart(db.qrySollWerte().sql());
    s += withPart(db.qryToolPrg().sql());
    s += withPart(db.qryOperations().sql());
    s += QStringLiteral("delete from Ablauf where Aktion in (select AKTION from AKTION a, BOLT b where b.PART = %1 and a.BOLT = b.BOLT);\n"
                        "delete from AKTION_02 where VAR2 in (select Var2 from AKTION a, BOLT b where b.PART = %1 and a.BOLT = b.BOLT);\n"
                        "delete from AKTION where BOLT in (select BOLT from BOLT where PART = %1);\n")
             .arg(part);
    s += QStringLiteral("rollback;\n");
    return s.toUtf8();
}

// What SaveJob wrote, read back while its writes are still in the transaction.
QByteArray saveScript(FbTransaction& tr)
{
    QString s = QStringLiteral("savepoint JOB_SAVE;\n");
    for (const QStringList& b : rowsOf(tr, QStringLiteral("select B.BOLT, B.NAME, B.POS_CTRL, P.POS_X, P.POS_Y, P.RATIO from BOLT B "
                                                          "join BOLTS_POSITION P on P.BOLT = B.BOLT where B.PART = %1 "
                                                          "order by B.SEQ").arg(part))) {
        s += QStringLiteral("update BOLT set NAME = %2, POS_CTRL = %3 where BOLT = %1;\n").arg(b[0], b[1], b[2]);
        s += QStringLiteral("update BOLTS_POSITION set POS_X = %2, POS_Y = %3, RATIO = %4 where BOLT = %1;\n")
                 .arg(b[0], b[3], b[4], b[5]);
        s += QStringLiteral("delete from TT_TASK_PARAMS where TASK = %1;\n").arg(b[0]);
        for (const QStringList& t : rowsOf(tr, QStringLiteral("select TASK, NAME, VAL from TT_TASK_PARAMS where TASK = %1 order by NAME").arg(b[0])))
            s += QStringLiteral("insert into TT_TASK_PARAMS values(%1, %2, %3);\n").arg(t[0], t[1], t[2]);
        s += QStringLiteral("delete from TT_ACTION_PARAMS where TASK = %1;\n").arg(b[0]);
        for (const QStringList& a : rowsOf(tr, QStringLiteral("select TASK, STEP, NAME, VAL from TT_ACTION_PARAMS where TASK = %1 "
                                                              "order by STEP, NAME").arg(b[0])))
            s += QStringLiteral("insert into TT_ACTION_PARAMS values(%1, %2, %3, %4);\n").arg(a[0], a[1], a[2], a[3]);
    }
    for (int op = 0; op < operations; ++op) {
        const int var1 = firstOperation + op;
        for (const QStringList& o : rowsOf(tr, QStringLiteral("select NAME, A, A_MAX, A_MIN, T, T_MAX, T_MIN, VORSCHRIFT from AKTION_01 "
                                                              "where VAR1 = %1").arg(var1)))
            s += QStringLiteral("update AKTION_01 set NAME = %1, A = %2, A_MAX = %3, A_MIN = %4, T = %5, T_MAX = %6, T_MIN = %7, "
                                "VORSCHRIFT = %8 where VAR1 = %9;\n")
                     .arg(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], QString::number(var1));
        for (const QStringList& t : rowsOf(tr, QStringLiteral("select VAR2, TOOL, PROGRAM, SEQ, BIT, STATION from AKTION_02 where VAR2 = %1 "
                                                              "order by SEQ").arg(var1)))
            s += QStringLiteral("insert into AKTION_02 (VAR2,Tool,Program,Seq,Bit,Station) values (%1,%2,%3,%4,%5,%6);\n")
                     .arg(t[0], t[1], t[2], t[3], t[4], t[5]);
    }
    for (const QStringList& a : rowsOf(tr, QStringLiteral("select A.BOLT, A.VAR1, A.VAR2, A.STEP, A.NAME, L.ABLAUF, A.AKTION from AKTION A "
                                                          "join ABLAUF L on L.AKTION = A.AKTION join BOLT B on B.BOLT = A.BOLT "
                                                          "where B.PART = %1 order by A.AKTION").arg(part))) {
        s += QStringLiteral("execute procedure ADD_AKTION %1, %2, %3, %4, %5, null;\n").arg(a[0], a[1], a[2], a[3], a[4]);
        s += QStringLiteral("insert into Ablauf (ABLAUF, AKTION) values (%1, %2);\n").arg(a[5], a[6]);
    }
    s += QStringLiteral("delete from TT_JOB_PARAMS where JOB = %1;\n").arg(part);
    for (const QStringList& j : rowsOf(tr, QStringLiteral("select JOB, NAME, VAL from TT_JOB_PARAMS where JOB = %1 order by NAME").arg(part)))
        s += QStringLiteral("insert into TT_JOB_PARAMS (JOB, NAME, VAL) values (%1, %2, %3);\n").arg(j[0], j[1], j[2]);
    s += QStringLiteral("release savepoint JOB_SAVE only;\nrollback;\n");
    return s.toUtf8();
}

// The floor of the load: the same rows read in-process by set-based queries prepared once
// (bolts with markers, task and action properties, job properties, targets, tool rows, the
// sequence) and the same three deletions, in the main transaction; rolled back afterwards.
struct LoadFloor
{
    explicit LoadFloor(FbTransaction& tr)
    {
        const QStringList reads = {
            QStringLiteral("select B.BOLT, B.NAME, B.PART, B.SEQ, B.POS_CTRL, P.POS_X, P.POS_Y, P.RATIO, P.BOLT from BOLT B "
                           "left join BOLTS_POSITION P on P.BOLT = B.BOLT where B.PART = ? order by B.SEQ, B.BOLT"),
            QStringLiteral("select P.TASK, P.NAME, P.VAL from TT_TASK_PARAMS P join BOLT B on B.BOLT = P.TASK where B.PART = ?"),
            QStringLiteral("select P.TASK, P.STEP, P.NAME, P.VAL from TT_ACTION_PARAMS P join BOLT B on B.BOLT = P.TASK "
                           "where B.PART = ?"),
            QStringLiteral("select NAME, VAL from TT_JOB_PARAMS where JOB = ?"),
            QStringLiteral("select distinct A1.* from AKTION_01 A1 join AKTION A on A.VAR1 = A1.VAR1 join BOLT B "
                           "on B.BOLT = A.BOLT where B.PART = ?"),
            QStringLiteral("select T.* from AKTION_02 T where T.VAR2 in (select A.VAR1 from AKTION A join BOLT B "
                           "on B.BOLT = A.BOLT where B.PART = ?)"),
            QStringLiteral("select L.ABLAUF, A.AKTION, A.BOLT, A.NAME, A.STEP, A.VAR2, A.VAR1, A.DESC from AKTION A "
                           "join BOLT B on B.BOLT = A.BOLT join ABLAUF L on L.AKTION = A.AKTION where B.PART = ?")};
        for (const QString& sql : reads)
            selects.push_back(std::make_unique<FbStatement>(tr, sql));
        const QStringList deletes = {
            QStringLiteral("delete from ABLAUF where AKTION in (select A.AKTION from AKTION A join BOLT B on B.BOLT = A.BOLT "
                           "where B.PART = ?)"),
            QStringLiteral("delete from AKTION_02 where VAR2 in (select A.VAR1 from AKTION A join BOLT B on B.BOLT = A.BOLT "
                           "where B.PART = ?)"),
            QStringLiteral("delete from AKTION where BOLT in (select BOLT from BOLT where PART = ?)")};
        for (const QString& sql : deletes)
            removals.push_back(std::make_unique<FbStatement>(tr, sql));
    }
    void run()
    {
        for (auto& st : selects) {
            st->setInt(0, part);
            st->execute();
            while (st->fetch()) {
                for (int c = 0; c < st->columnCount(); ++c)
                    (void)st->value(c);
            }
            st->close();
        }
        for (auto& st : removals) {
            st->setInt(0, part);
            st->execute();
        }
    }
    std::vector<std::unique_ptr<FbStatement>> selects, removals;
};

// The floor of the save: the rows the save writes (those of the job as stored: a save without
// edits writes them again, with new action numbers), written in-process by statements prepared
// once, one execution per row, after the load's deletions, behind a savepoint released at the
// end as the save must have it (all or nothing); the actions through ADD_AKTION as the save
// numbers them. Rolled back by the caller.
struct SaveFloor
{
    explicit SaveFloor(FbConnection& connection, FbTransaction& tr)
        : connection(connection)
        , tr(tr)
        , removeTask(tr, QStringLiteral("delete from TT_TASK_PARAMS where TASK in (select BOLT from BOLT where PART = ?)"))
        , removeAction(tr, QStringLiteral("delete from TT_ACTION_PARAMS where TASK in (select BOLT from BOLT where PART = ?)"))
        , removeJob(tr, QStringLiteral("delete from TT_JOB_PARAMS where JOB = ?"))
        , task(tr, QStringLiteral("insert into TT_TASK_PARAMS values (?, ?, ?)"))
        , action(tr, QStringLiteral("insert into TT_ACTION_PARAMS values (?, ?, ?, ?)"))
        , job(tr, QStringLiteral("insert into TT_JOB_PARAMS values (?, ?, ?)"))
        , operation(tr, QStringLiteral("update AKTION_01 set NAME = ?, A = ?, A_MAX = ?, A_MIN = ?, T = ?, T_MAX = ?, T_MIN = ?, "
                                       "VORSCHRIFT = ? where VAR1 = ?"))
        , tool(tr, QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) values (?, ?, ?, ?, ?, ?)"))
        , aktion(tr, QStringLiteral("execute procedure ADD_AKTION ?, ?, ?, ?, ?, ?"))
        , step(tr, QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (?, ?)"))
    {
        const auto read = [&tr](const QString& sql) {
            QList<QVariantList> rows;
            FbStatement st(tr, sql.arg(part));
            st.execute();
            while (st.fetch()) {
                QVariantList row;
                for (int c = 0; c < st.columnCount(); ++c)
                    row << st.value(c);
                rows << row;
            }
            return rows;
        };
        taskRows = read(QStringLiteral("select P.* from TT_TASK_PARAMS P join BOLT B on B.BOLT = P.TASK where B.PART = %1"));
        actionRows = read(QStringLiteral("select P.* from TT_ACTION_PARAMS P join BOLT B on B.BOLT = P.TASK where B.PART = %1"));
        jobRows = read(QStringLiteral("select * from TT_JOB_PARAMS where JOB = %1"));
        operationRows = read(QStringLiteral("select NAME, A, A_MAX, A_MIN, T, T_MAX, T_MIN, VORSCHRIFT, VAR1 from AKTION_01 "
                                            "where VAR1 in (select A.VAR1 from AKTION A join BOLT B on B.BOLT = A.BOLT "
                                            "where B.PART = %1)"));
        toolRows = read(QStringLiteral("select VAR2, TOOL, PROGRAM, SEQ, BIT, STATION from AKTION_02 where VAR2 in "
                                       "(select A.VAR1 from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = %1)"));
        stepRows = read(QStringLiteral("select A.BOLT, A.VAR1, A.VAR2, A.STEP, A.NAME, A.DESC, L.ABLAUF from AKTION A "
                                       "join ABLAUF L on L.AKTION = A.AKTION join BOLT B on B.BOLT = A.BOLT "
                                       "where B.PART = %1 order by L.ABLAUF"));
    }
    static void put(FbStatement& st, const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            st.setValue(i, values.at(i));
        st.execute();
    }
    void run()
    {
        connection.executeImmediate(tr, QStringLiteral("SAVEPOINT JOB_SAVE"));
        for (FbStatement* st : {&removeTask, &removeAction, &removeJob}) {
            st->setInt(0, part);
            st->execute();
        }
        for (const QVariantList& row : std::as_const(taskRows))
            put(task, row);
        for (const QVariantList& row : std::as_const(actionRows))
            put(action, row);
        for (const QVariantList& row : std::as_const(jobRows))
            put(job, row);
        for (const QVariantList& row : std::as_const(operationRows))
            put(operation, row);
        for (const QVariantList& row : std::as_const(toolRows))
            put(tool, row);
        for (const QVariantList& row : std::as_const(stepRows)) {
            put(aktion, row.mid(0, 6));
            const int id = aktion.fetch() ? aktion.integer(0) : 0;
            step.setValue(0, row.at(6));
            step.setInt(1, id);
            step.execute();
        }
        connection.executeImmediate(tr, QStringLiteral("RELEASE SAVEPOINT JOB_SAVE ONLY"));
    }
    FbConnection& connection;
    FbTransaction& tr;
    FbStatement removeTask, removeAction, removeJob, task, action, job, operation, tool, aktion, step;
    QList<QVariantList> taskRows, actionRows, jobRows, operationRows, toolRows, stepRows;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A panel of plain squares over the same picture, painted as the picture panel paints it:
// the reference for the markers.
class SquarePanel : public QWidget
{
public:
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), picture);
    }
};
class Square : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    }
};

// The floor of the markers: the picture and 200 plain squares drawn in one paint event of
// one widget.
class FlatSquares : public QWidget
{
public:
    QImage picture;
    std::vector<QRect> squares;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!picture.isNull())
            p.drawImage(rect(), picture);
        for (const QRect& square : squares)
            p.fillRect(square, QColor(0x80, 0x80, 0x80));
    }
};

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("job200.fdb"));
    if (!QFile::copy(QStringLiteral(OGE_PROGRAM_DIR "/basic.fdb"), database)) {
        std::fprintf(stderr, "no basic.fdb\n");
        return 1;
    }
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);

    BenchSession session(database);
    ProgramSettings& settings = session.settings;
    settings.NACHANZUG = true;
    settings.taskPropertyNames = {{QStringLiteral("schraube"), 1}};
    settings.actionPropertyNames = {{QStringLiteral("hinweis"), 1}};
    settings.jobPropertyNames = {{QStringLiteral("taktzeit"), 3}};
    PrintingPrompt& prompt = session.prompt;
    prompt.setAnswers(true, false);
    TDBModule& db = session.db;
    const auto openDatabase = [&] { return session.open(); };
    if (!openDatabase())
        return 1;
    try {
        job.create(db.taGraficInterface());
        db.taGraficInterface().commitRetaining();
    } catch (const FbError& error) {
        std::fprintf(stderr, "creating the job: %s\n", qPrintable(error.text()));
        return 1;
    }

    const QString loadPath = dir.filePath(QStringLiteral("load.sql"));
    const QString savePath = dir.filePath(QStringLiteral("save.sql"));
    writeFile(loadPath, loadScript(db));
    // "--paint": the painting part alone (for a profiler).
    const bool paintOnly = app.arguments().contains(QStringLiteral("--paint"));
    std::vector<double> loads, saves, isqlLoads, isqlSaves, floorLoads, floorSaves;
    std::vector<double> firstLoads, floorFirstLoads; // the first read on the connection
    std::vector<double> loadCpu, floorLoadCpu;       // processor time of the second read
    std::vector<double> saveCpu, floorSaveCpu; // this thread's processor time (the machine is shared)
    // Every round on a connection of its own (statements prepared anew, as after opening the
    // database), both sides starting from the job as stored: the program loads (twice, the
    // first load rolled back) and saves and its work is rolled back; the floor makes the load's
    // reads and deletions (twice, the first rolled back) and the save's writes and is rolled
    // back. Who goes first alternates, so that neither always meets the caches the other warmed.
    for (int round = 0; round < (paintOnly ? 0 : rounds); ++round) {
        if (round > 0 && !openDatabase())
            return 1;
        const auto floorRound = [&]() -> bool {
            try {
                FbTransaction& tr = db.taGraficInterface();
                SaveFloor saveFloor(db.dbGraficInterface(), tr);
                CpuStopwatch floorTimer;
                LoadFloor loadFloor(tr);
                loadFloor.run();
                floorFirstLoads.push_back(floorTimer.wallMs());
                tr.rollbackRetaining();
                floorTimer.restart();
                loadFloor.run();
                floorLoads.push_back(floorTimer.wallMs());
                floorLoadCpu.push_back(floorTimer.cpuMs());
                const CpuStopwatch watch;
                saveFloor.run();
                floorSaves.push_back(watch.wallMs());
                floorSaveCpu.push_back(watch.cpuMs());
                tr.rollbackRetaining();
                return true;
            } catch (const FbError& error) {
                std::fprintf(stderr, "floor: %s\n", qPrintable(error.text()));
                return false;
            }
        };
        const bool floorFirst = round % 2 == 1;
        if (floorFirst && !floorRound())
            return 1;
        {
            JobModel model(db, settings);
            tTighteningFrame frame(model);
            model.setFrame(&frame);
            try {
                CpuStopwatch timer;
                model.LoadJob(part);
                firstLoads.push_back(timer.wallMs());
                model.CloseJob(2); // rolled back
                timer.restart();
                model.LoadJob(part);
                loads.push_back(timer.wallMs());
                loadCpu.push_back(timer.cpuMs());
                if (model.boltMarkers().size() != size_t(bolts) || frame.left().recordCount() != 3 * bolts) {
                    std::fprintf(stderr, "the job did not load whole\n");
                    return 1;
                }
                const CpuStopwatch watch;
                model.SaveJob();
                saves.push_back(watch.wallMs());
                saveCpu.push_back(watch.cpuMs());
                if (round == 0)
                    writeFile(savePath, saveScript(db.taGraficInterface()));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
                return 1;
            }
            model.CloseJob(2); // rolled back
        }
        if (!floorFirst && !floorRound())
            return 1;
        db.closeConnection();
        // The embedded engine holds the file for one process: isql takes its turn now.
        const double isqlLoad = timedRun(QStringLiteral(ISQL_FB), isqlArguments(loadPath, database));
        const double isqlSave = timedRun(QStringLiteral(ISQL_FB), isqlArguments(savePath, database));
        if (isqlLoad < 0 || isqlSave < 0)
            return 1;
        isqlLoads.push_back(isqlLoad);
        isqlSaves.push_back(isqlSave);
        std::printf("round %d: load_ms=%.1f isql_load_ms=%.1f floor_load_ms=%.1f save_ms=%.1f isql_save_ms=%.1f "
                    "floor_save_ms=%.1f first_load_ms=%.1f floor_first_load_ms=%.1f%s\n",
                    round + 1, loads.back(), isqlLoad, floorLoads.back(), saves.back(), isqlSave, floorSaves.back(),
                    firstLoads.back(), floorFirstLoads.back(), floorFirst ? " (floor first)" : "");
    }

    if (paintOnly)
        db.closeConnection();
    // Painting: the editor window on the job; each round the picture panel gets a width
    // whose markers have a side not seen before, so no marker picture is known yet.
    if (!openDatabase())
        return 1;
    std::vector<double> paints, squares;
    TEditForm form(db, prompt, settings);
    if (!form.PrepareJob(part, QStringLiteral("job200")))
        return 1;
    form.show();
    QCoreApplication::processEvents();
    ImagePanel& panel = *form.imagePanel();
    SquarePanel reference;
    reference.setAttribute(Qt::WA_DontShowOnScreen);
    // The job has no stored picture: both panels get the same one.
    QImage picture(800, 600, QImage::Format_RGB16);
    picture.fill(QColor(0xE0, 0xE8, 0xF0));
    {
        QPainter p(&picture);
        p.setPen(QPen(Qt::darkBlue, 3));
        p.drawEllipse(QRect(100, 50, 600, 500));
    }
    panel.setJobImage(picture);
    reference.picture = picture;
    std::vector<Square*> plain;
    for (int b = 0; b < bolts; ++b)
        plain.push_back(new Square(&reference));
    reference.show();
    FlatSquares flat;
    flat.setAttribute(Qt::WA_DontShowOnScreen);
    flat.picture = picture;
    flat.show();
    std::vector<double> flats;
    // processor time of both as well: on a shared machine the wall clock counts other work
    std::vector<double> paintsCpu, flatsCpu;
    for (int round = 0; round < paintRounds; ++round) {
        const int width = 25 * (25 + round); // markers of side 25, 26, ... (divisor 25)
        const QSize size(width, width * 3 / 4);
        panel.setGeometry(QRect(QPoint(0, 0), size));
        reference.resize(size);
        flat.resize(size);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        CpuStopwatch cpu;
        form.model().RedrawMarkers();
        const double drawn = timer.nsecsElapsed() / 1e6;
        const QPixmap ours = panel.grab();
        paints.push_back(timer.nsecsElapsed() / 1e6);
        paintsCpu.push_back(cpu.cpuMs());

        timer.restart();
        int b = 0;
        for (const auto& [bolt, record] : form.model().boltMarkers())
            plain[b++]->setGeometry(qobject_cast<MarkerControl*>(record->image.get())->geometry());
        const QPixmap squaresPicture = reference.grab();
        squares.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        cpu.restart();
        flat.squares.clear();
        for (const auto& [bolt, record] : form.model().boltMarkers())
            flat.squares.push_back(qobject_cast<MarkerControl*>(record->image.get())->geometry());
        const QPixmap flatPicture = flat.grab();
        flats.push_back(timer.nsecsElapsed() / 1e6);
        flatsCpu.push_back(cpu.cpuMs());
        if (flatPicture.isNull())
            return 1;
        std::printf("paint round %d: width=%d markers_ms=%.2f (drawn %.2f) squares_ms=%.2f\n", round + 1, size.width(),
                    paints.back(), drawn, squares.back());
        if (ours.isNull() || squaresPicture.isNull())
            return 1;
    }
    form.done(2);
    std::printf("markers: ours median %.2f ms, 200 child squares %.2f ms, floor (one paint event of 200 squares) %.2f ms; "
                "job200 markers paint_ratio=%.2f floor_ratio=%.2f\n",
                median(paints), median(squares), median(flats), median(paints) / median(squares),
                median(paints) / median(flats));
    std::printf("markers in processor time: ours median %.2f ms, floor %.2f ms; job200 markers cpu_floor_ratio=%.2f\n",
                median(paintsCpu), median(flatsCpu), median(paintsCpu) / median(flatsCpu));

    if (paintOnly) {
        std::printf("paint_ratio=%.2f\n", median(paints) / median(squares));
        return 0;
    }
    const double loadRatio = median(loads) / median(isqlLoads);
    const double saveRatio = median(saves) / median(isqlSaves);
    const double paintRatio = median(paints) / median(squares);
    std::printf("medians: load_ms=%.1f isql_load_ms=%.1f save_ms=%.1f isql_save_ms=%.1f markers_ms=%.2f squares_ms=%.2f\n",
                median(loads), median(isqlLoads), median(saves), median(isqlSaves), median(paints), median(squares));
    std::printf("floor medians: load_ms=%.1f save_ms=%.1f; processor time: save_ms=%.1f floor_save_ms=%.1f "
                "save_floor_cpu_ratio=%.2f\n",
                median(floorLoads), median(floorSaves), median(saveCpu), median(floorSaveCpu),
                median(saveCpu) / median(floorSaveCpu));
    std::printf("load in processor time: load_ms=%.1f floor_load_ms=%.1f load_floor_cpu_ratio=%.2f\n", median(loadCpu),
                median(floorLoadCpu), median(loadCpu) / median(floorLoadCpu));
    std::printf("job200 first_load_ms=%.1f floor_first_load_ms=%.1f first_load_floor_ratio=%.2f\n", median(firstLoads),
                median(floorFirstLoads), median(firstLoads) / median(floorFirstLoads));
    std::printf("job200 load_ratio=%.2f save_ratio=%.2f paint_ratio=%.2f load_floor_ratio=%.2f save_floor_ratio=%.2f\n",
                loadRatio, saveRatio, paintRatio, median(loads) / median(floorLoads), median(saves) / median(floorSaves));
    return 0;
}
