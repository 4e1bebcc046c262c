// Writing the model back: bolts with their markers and properties, operations with their
// tool rows, one action and sequence entry per step of the saved sequence, the job's
// properties. All of it or nothing: the writes run behind a savepoint of the main
// transaction, and any failure rolls back to it.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbPackedBatch.h"
#include "firebird/FbRowBatch.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobError.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"

#include <functional>
#include <memory>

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

// Where the rows of one kind go: a batch of row slots of its own, or a section of the one
// packed block that carries every kind of row without fractional numbers through a server.
class SaveRows
{
public:
    // A batch of its own, made when the first row comes.
    explicit SaveRows(std::function<std::unique_ptr<FbRowBatch>()> make)
        : m_make(std::move(make))
    {
    }
    SaveRows(FbPackedBatch& packed, int section)
        : m_packed(&packed)
        , m_section(section)
    {
    }

    void add(const QVariantList& values)
    {
        if (m_packed) {
            m_packed->add(m_section, values);
            return;
        }
        if (!m_batch)
            m_batch = m_make();
        m_batch->add(values);
    }
    // A batch of its own runs what is left; a packed section runs with the others when the
    // save ends (or earlier when it is full), after every row added before.
    void finish()
    {
        if (m_batch)
            m_batch->finish();
    }

private:
    std::function<std::unique_ptr<FbRowBatch>()> m_make;
    std::unique_ptr<FbRowBatch> m_batch;
    FbPackedBatch* m_packed = nullptr;
    int m_section = -1;
};

namespace {

struct RowKind
{
    QStringList types;
    QString body;
    QStringList variables;
};

// The kinds of rows a save writes, in the order their sections run.
enum Kind { BoltRows, PropertyDeletes, TaskProperties, ActionProperties, ToolRowRemovals, ToolRows, OperationRemovals, Steps,
            JobPropertyDeletes, JobProperties, KindCount };

RowKind rowKind(Kind kind)
{
    switch (kind) {
    case BoltRows:
        return {{QStringLiteral("TYPE OF COLUMN BOLT.BOLT"), QStringLiteral("TYPE OF COLUMN BOLT.NAME"), QStringLiteral("INTEGER")},
                QStringLiteral("update BOLT set NAME = :V1, POS_CTRL = :V2 where BOLT = :V0;"),
                {}};
    case PropertyDeletes:
        return {{QStringLiteral("INTEGER")},
                QStringLiteral("delete from TT_TASK_PARAMS where TASK = :V0; delete from TT_ACTION_PARAMS where TASK = :V0;"),
                {}};
    case TaskProperties:
        return {{QStringLiteral("INTEGER"), QStringLiteral("TYPE OF COLUMN TT_TASK_PARAMS.NAME"),
                 QStringLiteral("TYPE OF COLUMN TT_TASK_PARAMS.VAL")},
                QStringLiteral("insert into TT_TASK_PARAMS values(:V0, :V1, :V2);"),
                {}};
    case ActionProperties:
        return {{QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("TYPE OF COLUMN TT_ACTION_PARAMS.NAME"),
                 QStringLiteral("TYPE OF COLUMN TT_ACTION_PARAMS.VAL")},
                QStringLiteral("insert into TT_ACTION_PARAMS values(:V0, :V1, :V2, :V3);"),
                {}};
    case ToolRowRemovals:
        return {{QStringLiteral("INTEGER")}, QStringLiteral("delete from AKTION_02 where VAR2 = :V0;"), {}};
    case ToolRows:
        return {{QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER"),
                 QStringLiteral("INTEGER"), QStringLiteral("INTEGER")},
                QStringLiteral("insert into AKTION_02 (VAR2,Tool,Program,Seq,Bit,Station) values (:V0,:V1,:V2,:V3,:V4,:V5);"),
                {}};
    case OperationRemovals:
        return {{QStringLiteral("INTEGER")}, QStringLiteral("delete from AKTION_01 where VAR1 = :V0;"), {}};
    case Steps:
        return {{QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER"),
                 QStringLiteral("VARCHAR(32)"), QStringLiteral("VARCHAR(255)"), QStringLiteral("INTEGER")},
                QStringLiteral("execute procedure ADD_AKTION :V0, :V1, :V2, :V3, :V4, :V5 returning_values :A; "
                               "insert into Ablauf (ABLAUF, AKTION) values (:V6, :A);"),
                {QStringLiteral("A INTEGER")}};
    case JobPropertyDeletes:
        return {{QStringLiteral("INTEGER")}, QStringLiteral("delete from TT_JOB_PARAMS where JOB = :V0;"), {}};
    case JobProperties:
        return {{QStringLiteral("INTEGER"), QStringLiteral("TYPE OF COLUMN TT_JOB_PARAMS.NAME"),
                 QStringLiteral("TYPE OF COLUMN TT_JOB_PARAMS.VAL")},
                QStringLiteral("insert into TT_JOB_PARAMS (JOB, NAME, VAL) values (:V0, :V1, :V2);"),
                {}};
    case KindCount:
        break;
    }
    return {};
}

// Rows with fractional numbers (marker places, limits): bound as numbers (or packed as
// exact numbers), never through a decimal text.
RowKind markerUpdate()
{
    return {{QStringLiteral("INTEGER"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
             QStringLiteral("INTEGER")},
            QStringLiteral("update BOLTS_POSITION set POS_X = :V1, POS_Y = :V2, RATIO = :V3 where BOLT = :V0;"),
            {}};
}

RowKind markerInsert()
{
    return {{QStringLiteral("INTEGER"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
             QStringLiteral("INTEGER")},
            QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (:V0, :V1, :V2, :V3);"),
            {}};
}

RowKind operationUpdate()
{
    return {{QStringLiteral("INTEGER"), QStringLiteral("TYPE OF COLUMN AKTION_01.NAME"), QStringLiteral("DOUBLE PRECISION"),
             QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
             QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("INTEGER")},
            QStringLiteral("update AKTION_01 set NAME = :V1, A = :V2, A_MAX = :V3, A_MIN = :V4, T = :V5, "
                           "T_MAX = :V6, T_MIN = :V7, VORSCHRIFT = :V8 where VAR1 = :V0;"),
            {}};
}

} // namespace

// The rows of a save. On the engine in this process every kind has its batch (each row
// through a prepared block of one slot, see FbRowBatch). Through a server each exchange
// costs a network round trip: every kind shares one packed block (FbPackedBatch; marker
// places and limits packed as exact numbers), usually a single execution for the whole save,
// with the kinds in the order the save has always run them through a server (marker and
// operation rows first).
struct SaveBatches
{
    explicit SaveBatches(TDBModule& db)
    {
        FbConnection& connection = db.dbGraficInterface();
        FbTransaction& transaction = db.taGraficInterface();
        const auto own = [&connection, &transaction](const RowKind& kind) {
            return std::make_unique<SaveRows>([&connection, &transaction, kind] {
                return std::make_unique<FbRowBatch>(connection, transaction, kind.types, kind.body, kind.variables);
            });
        };
        if (!DatabaseName::serverHost(connection.databaseName()).isEmpty()) {
            const QList<RowKind> fractional = {markerUpdate(), markerInsert(), operationUpdate()};
            QList<FbPackedBatch::Section> sections;
            QStringList variables;
            for (const RowKind& kind : fractional)
                sections.append({kind.types, kind.body});
            for (int k = 0; k < KindCount; ++k) {
                const RowKind kind = rowKind(Kind(k));
                sections.append({kind.types, kind.body});
                variables += kind.variables;
            }
            packed = std::make_unique<FbPackedBatch>(connection, transaction, sections, variables);
            markerUpdates = std::make_unique<SaveRows>(*packed, 0);
            markerInserts = std::make_unique<SaveRows>(*packed, 1);
            operationUpdates = std::make_unique<SaveRows>(*packed, 2);
            for (int k = 0; k < KindCount; ++k)
                rows[k] = std::make_unique<SaveRows>(*packed, int(fractional.size()) + k);
        } else {
            for (int k = 0; k < KindCount; ++k)
                rows[k] = own(rowKind(Kind(k)));
            markerUpdates = own(markerUpdate());
            markerInserts = own(markerInsert());
            operationUpdates = own(operationUpdate());
        }
    }

    SaveRows& operator[](Kind kind) { return *rows[kind]; }
    // Runs what is left of every kind.
    void finish()
    {
        for (auto& kind : rows)
            kind->finish();
        if (packed)
            packed->finish();
    }

    std::unique_ptr<FbPackedBatch> packed;
    std::unique_ptr<SaveRows> rows[KindCount];
    std::unique_ptr<SaveRows> markerUpdates, markerInserts, operationUpdates;
};

void JobModel::SaveJob()
{
    ValidateJob();
    FbConnection& connection = m_db.dbGraficInterface();
    FbTransaction& transaction = m_db.taGraficInterface();
    const QString name = QLatin1String(savepoint);
    // The writes take effect together: one execution of a block is undone whole by the
    // engine when it fails; several run behind the savepoint, set before the first of them.
    bool savepointSet = false;
    const auto setSavepoint = [&] {
        connection.executeImmediate(transaction, QStringLiteral("SAVEPOINT ") + name);
        savepointSet = true;
    };
    // Back to where the save began; the savepoint is released either way.
    const auto undo = [&] {
        if (!savepointSet)
            return;
        try {
            connection.executeImmediate(transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            connection.executeImmediate(transaction, QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(name));
        } catch (const FbError&) {
            // A connection that is gone took the whole transaction with it.
        }
    };
    if (DatabaseName::serverHost(connection.databaseName()).isEmpty())
        setSavepoint();
    m_db.setDatabaseModified(true);
    try {
        SaveBatches batches(m_db);
        if (batches.packed)
            batches.packed->setBeforeFirstOfSeveral(setSavepoint);
        writeJob(batches);
        writeOperations(batches);
        writeSequence(batches);
        saveJobProperties(batches);
        batches.finish();
        if (savepointSet)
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
            batches[BoltRows].add({r->bolt, r->name, r->posSensor});
        // A bolt that is not placed, or whose marker nobody moved or resized, keeps what is
        // stored; a placed bolt without marker row gets one.
        if (r->placed && !r->markerAsStored())
            (r->stored.row ? batches.markerUpdates : batches.markerInserts)->add({r->bolt, r->posX, r->posY, r->sizeDivisor});
        batches[PropertyDeletes].add({r->bolt});
    }
    // Each bolt's properties are deleted before any is written again.
    batches[PropertyDeletes].finish();
    for (int row = 0; row < list.rowCount(); ++row) {
        const tSST* r = record(list.valueAt(row, QStringLiteral("BOLT")).toInt());
        if (!r)
            continue;
        for (auto it = r->taskProperties.cbegin(); it != r->taskProperties.cend(); ++it) {
            if (storable(it.value()))
                batches[TaskProperties].add({r->bolt, it.key(), it.value()});
        }
        for (auto step = r->actionProperties.cbegin(); step != r->actionProperties.cend(); ++step) {
            for (auto it = step.value().cbegin(); it != step.value().cend(); ++it) {
                if (storable(it.value()))
                    batches[ActionProperties].add({r->bolt, step.key(), it.key(), it.value()});
            }
        }
    }
    batches[BoltRows].finish();
    batches.markerUpdates->finish();
    batches.markerInserts->finish();
    batches[TaskProperties].finish();
    batches[ActionProperties].finish();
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
                batches[OperationRemovals].add({op.number});
            continue;
        }
        batches.operationUpdates->add({op.number, op.name, op.a, op.aMax, op.aMin, op.t, op.tMax, op.tMin, op.check});
        // Its tool rows were kept when the job was read: the grid's rows take their place.
        if (shared)
            batches[ToolRowRemovals].add({op.number});
        written.append(at);
    }
    // Every kept tool row that goes is deleted before any is written.
    batches[ToolRowRemovals].finish();
    for (int at : std::as_const(written)) {
        const OperationRow& op = m_operations.row(at);
        for (int i = 0; i < op.toolCount(); ++i) {
            const ToolRow tool = op.toolRow(i);
            batches[ToolRows].add({op.number, tool.tool, tool.program, tool.seq, tool.socket, tool.station});
        }
    }
    // Operations dropped when the job was read (no tool rows) are used by no step.
    for (int number : std::as_const(m_droppedOperations)) {
        if (storedNumbers.contains(number) && !usedNumbers.contains(number) && !isSharedOperation(number))
            batches[OperationRemovals].add({number});
    }
    batches.operationUpdates->finish();
    batches[ToolRows].finish();
    batches[OperationRemovals].finish();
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
        batches[Steps].add({step.bolt, step.operation, var2, step.stage, name,
                           step.description.isNull() ? QVariant() : QVariant(step.description), step.step});
    }
    batches[Steps].finish();
}

void JobModel::saveJobProperties(SaveBatches& batches)
{
    if (batches.packed) {
        batches[JobPropertyDeletes].add({m_jobPart});
    } else {
        FbStatement& remove = m_db.prepared(QStringLiteral("delete from TT_JOB_PARAMS where JOB = ?"));
        remove.setInt(0, m_jobPart);
        remove.execute();
    }
    for (auto it = m_jobValues.cbegin(); it != m_jobValues.cend(); ++it) {
        if (storable(it.value()))
            batches[JobProperties].add({m_jobPart, it.key(), it.value()});
    }
    m_db.setDatabaseModified(true);
}
