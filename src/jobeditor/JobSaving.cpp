// Writing the model back: bolts with their markers and properties, operations with their
// tool rows, one action and sequence entry per step of the saved sequence, the job's
// properties. All of it or nothing: the writes run behind a savepoint of the main
// transaction, and any failure rolls back to it.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbRowBatch.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobError.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"

namespace {

const char* const savepoint = "JOB_SAVE";
// AKTION.NAME holds this many characters.
constexpr int actionNameLength = 32;

QString notSaved()
{
    return _("The job was not saved.");
}

bool storable(const QString& value)
{
    return !value.isEmpty() && value != QLatin1String("(null)");
}

} // namespace

// Batches of the save, each an EXECUTE BLOCK prepared once per connection.
struct SaveBatches
{
    explicit SaveBatches(TDBModule& db)
        : boltRows(db.dbGraficInterface(), db.taGraficInterface(),
                   {QStringLiteral("TYPE OF COLUMN BOLT.BOLT"), QStringLiteral("TYPE OF COLUMN BOLT.NAME"),
                    QStringLiteral("INTEGER")},
                   QStringLiteral("update BOLT set NAME = :V1, POS_CTRL = :V2 where BOLT = :V0;"))
        , markerUpdates(db.dbGraficInterface(), db.taGraficInterface(),
                        {QStringLiteral("INTEGER"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
                         QStringLiteral("INTEGER")},
                        QStringLiteral("update BOLTS_POSITION set POS_X = :V1, POS_Y = :V2, RATIO = :V3 where BOLT = :V0;"))
        , markerInserts(db.dbGraficInterface(), db.taGraficInterface(),
                        {QStringLiteral("INTEGER"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
                         QStringLiteral("INTEGER")},
                        QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (:V0, :V1, :V2, :V3);"))
        , propertyDeletes(db.dbGraficInterface(), db.taGraficInterface(), {QStringLiteral("INTEGER")},
                          QStringLiteral("delete from TT_TASK_PARAMS where TASK = :V0; "
                                         "delete from TT_ACTION_PARAMS where TASK = :V0;"))
        , taskProperties(db.dbGraficInterface(), db.taGraficInterface(),
                         {QStringLiteral("INTEGER"), QStringLiteral("TYPE OF COLUMN TT_TASK_PARAMS.NAME"),
                          QStringLiteral("TYPE OF COLUMN TT_TASK_PARAMS.VAL")},
                         QStringLiteral("insert into TT_TASK_PARAMS values(:V0, :V1, :V2);"))
        , actionProperties(db.dbGraficInterface(), db.taGraficInterface(),
                           {QStringLiteral("INTEGER"), QStringLiteral("INTEGER"),
                            QStringLiteral("TYPE OF COLUMN TT_ACTION_PARAMS.NAME"),
                            QStringLiteral("TYPE OF COLUMN TT_ACTION_PARAMS.VAL")},
                           QStringLiteral("insert into TT_ACTION_PARAMS values(:V0, :V1, :V2, :V3);"))
        , operationUpdates(db.dbGraficInterface(), db.taGraficInterface(),
                           {QStringLiteral("INTEGER"), QStringLiteral("TYPE OF COLUMN AKTION_01.NAME"),
                            QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
                            QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
                            QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("INTEGER")},
                           QStringLiteral("update AKTION_01 set NAME = :V1, A = :V2, A_MAX = :V3, A_MIN = :V4, T = :V5, "
                                          "T_MAX = :V6, T_MIN = :V7, VORSCHRIFT = :V8 where VAR1 = :V0;"))
        , operationRemovals(db.dbGraficInterface(), db.taGraficInterface(), {QStringLiteral("INTEGER")},
                            QStringLiteral("delete from AKTION_01 where VAR1 = :V0;"))
        , toolRowRemovals(db.dbGraficInterface(), db.taGraficInterface(), {QStringLiteral("INTEGER")},
                          QStringLiteral("delete from AKTION_02 where VAR2 = :V0;"))
        , toolRows(db.dbGraficInterface(), db.taGraficInterface(),
                   {QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER"),
                    QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER")},
                   QStringLiteral("insert into AKTION_02 (VAR2,Tool,Program,Seq,Bit,Station) values (:V0,:V1,:V2,:V3,:V4,:V5);"))
        , steps(db.dbGraficInterface(), db.taGraficInterface(),
                {QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER"),
                 QStringLiteral("VARCHAR(32)"), QStringLiteral("VARCHAR(255)"), QStringLiteral("INTEGER")},
                QStringLiteral("execute procedure ADD_AKTION :V0, :V1, :V2, :V3, :V4, :V5 returning_values :A; "
                               "insert into Ablauf (ABLAUF, AKTION) values (:V6, :A);"),
                {QStringLiteral("A INTEGER")})
    {
    }

    FbRowBatch boltRows, markerUpdates, markerInserts, propertyDeletes, taskProperties, actionProperties;
    FbRowBatch operationUpdates, operationRemovals, toolRowRemovals, toolRows, steps;
};

void JobModel::SaveJob()
{
    ValidateJob();
    FbConnection& connection = m_db.dbGraficInterface();
    FbTransaction& transaction = m_db.taGraficInterface();
    const QString name = QLatin1String(savepoint);
    connection.executeImmediate(transaction, QStringLiteral("SAVEPOINT ") + name);
    m_db.setDatabaseModified(true);
    // Back to where the save began; the savepoint is released either way.
    const auto undo = [&] {
        try {
            connection.executeImmediate(transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            connection.executeImmediate(transaction, QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(name));
        } catch (const FbError&) {
            // A connection that is gone took the whole transaction with it.
        }
    };
    try {
        SaveBatches batches(m_db);
        writeJob(batches);
        writeOperations(batches);
        writeSequence(batches);
        saveJobProperties();
        connection.executeImmediate(transaction, QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(name));
    } catch (const FbError& error) {
        if (error.isConnectionLost())
            throw JobError(_("The connection to the database server was lost. Nothing of this job was saved, and the "
                             "changes not yet saved with \"save changes\" are gone with the connection. Open the "
                             "database again to go on."));
        undo();
        // The engine's text first, as every refused write of the job shows it.
        m_db.showError(error.text());
        throw JobError(notSaved());
    } catch (...) {
        undo();
        throw;
    }
    closeJobDataSets();
    ClearMarkers();
}

void JobModel::writeJob(SaveBatches& batches)
{
    const RowSet& list = bolts();
    for (int row = 0; row < list.rowCount(); ++row) {
        const tSST* r = record(list.valueAt(row, QStringLiteral("BOLT")).toInt());
        if (!r)
            continue;
        // The row holds the bolt list's edits already; it is written only where the record
        // differs, so that a bolt nobody changed keeps its row as it is.
        const QVariant name = list.valueAt(row, QStringLiteral("NAME"));
        const QVariant sensor = list.valueAt(row, QStringLiteral("POS_CTRL"));
        const bool nameAsStored = name.isNull() ? r->name.isEmpty() : name.toString() == r->name;
        const bool sensorAsStored = sensor.isNull() ? r->posSensor == 0 : sensor.toInt() == r->posSensor;
        if (!nameAsStored || !sensorAsStored)
            batches.boltRows.add({r->bolt, r->name, r->posSensor});
        // A bolt that is not placed, or whose marker nobody moved or resized, keeps what is
        // stored; a placed bolt without marker row gets one.
        if (r->placed && !r->markerAsStored())
            (r->stored.row ? batches.markerUpdates : batches.markerInserts).add({r->bolt, r->posX, r->posY, r->sizeDivisor});
        batches.propertyDeletes.add({r->bolt});
    }
    // Each bolt's properties are deleted before any is written again.
    batches.propertyDeletes.finish();
    for (int row = 0; row < list.rowCount(); ++row) {
        const tSST* r = record(list.valueAt(row, QStringLiteral("BOLT")).toInt());
        if (!r)
            continue;
        for (auto it = r->taskProperties.cbegin(); it != r->taskProperties.cend(); ++it) {
            if (storable(it.value()))
                batches.taskProperties.add({r->bolt, it.key(), it.value()});
        }
        for (auto step = r->actionProperties.cbegin(); step != r->actionProperties.cend(); ++step) {
            for (auto it = step.value().cbegin(); it != step.value().cend(); ++it) {
                if (storable(it.value()))
                    batches.actionProperties.add({r->bolt, step.key(), it.key(), it.value()});
            }
        }
    }
    batches.boltRows.finish();
    batches.markerUpdates.finish();
    batches.markerInserts.finish();
    batches.taskProperties.finish();
    batches.actionProperties.finish();
}

bool JobModel::usedInSequences(int operation) const
{
    if (!m_frame)
        return false;
    for (int slot = 0; slot < 2; ++slot) {
        const tStaffel* column = m_frame->sequence(slot);
        if (!column)
            continue;
        for (const SequenceStep& step : column->records()) {
            if (step.operation == operation)
                return true;
        }
    }
    return false;
}

void JobModel::writeOperations(SaveBatches& batches)
{
    const RowSet& targets = m_db.qrySollWerte();
    QSet<int> storedNumbers;
    if (targets.isOpen()) {
        for (int row = 0; row < targets.rowCount(); ++row)
            storedNumbers.insert(targets.valueAt(row, QStringLiteral("VAR1")).toInt());
    }
    QSet<int> usedNumbers;
    if (m_frame) {
        for (int slot = 0; slot < 2; ++slot) {
            if (const tStaffel* column = m_frame->sequence(slot)) {
                for (const SequenceStep& step : column->records())
                    usedNumbers.insert(step.operation);
            }
        }
    }

    QList<int> written; // rows of the operations whose tool rows are written
    for (int at = 0; at < m_operations.count(); ++at) {
        const OperationRow& op = m_operations.row(at);
        if (!storedNumbers.contains(op.number))
            continue;
        // An operation that other jobs use is never deleted, and its stored rows stay as
        // they are when this job does not use it any more.
        const bool shared = isSharedOperation(op.number);
        if (!usedNumbers.contains(op.number)) {
            if (!shared)
                batches.operationRemovals.add({op.number});
            continue;
        }
        batches.operationUpdates.add({op.number, op.name, op.a, op.aMax, op.aMin, op.t, op.tMax, op.tMin, op.check});
        // Its tool rows were kept when the job was read: the grid's rows take their place.
        if (shared)
            batches.toolRowRemovals.add({op.number});
        written.append(at);
    }
    // Every kept tool row that goes is deleted before any is written.
    batches.toolRowRemovals.finish();
    for (int at : std::as_const(written)) {
        const OperationRow& op = m_operations.row(at);
        for (int i = 0; i < op.toolCount(); ++i) {
            const ToolRow tool = op.toolRow(i);
            batches.toolRows.add({op.number, tool.tool, tool.program, tool.seq, tool.socket, tool.station});
        }
    }
    // Operations dropped when the job was read (no tool rows) are used by no step.
    for (int number : std::as_const(m_droppedOperations)) {
        if (storedNumbers.contains(number) && !usedNumbers.contains(number) && !isSharedOperation(number))
            batches.operationRemovals.add({number});
    }
    batches.operationUpdates.finish();
    batches.toolRows.finish();
    batches.operationRemovals.finish();
}

void JobModel::writeSequence(SaveBatches& batches)
{
    if (!m_frame)
        return;
    for (const SequenceStep& step : m_frame->left().records()) {
        const tSST* r = record(step.bolt);
        const QString boltName = r ? r->name : QString::number(step.bolt);
        const QString name = (boltName + QLatin1Char(' ') + stageName(step.stage)).left(actionNameLength);
        // An action keeps the tool rows it was stored with while its step keeps its operation.
        const int var2 = storedVar2(step.bolt, step.stage, step.operation);
        batches.steps.add({step.bolt, step.operation, var2, step.stage, name,
                           step.description.isNull() ? QVariant() : QVariant(step.description), step.step});
    }
    batches.steps.finish();
}
