// Writing the model back: bolts with their markers and properties, operations with their
// tool rows, one action and sequence entry per step of the saved sequence, the job's
// properties. All of it or nothing: the writes run behind a savepoint of the main
// transaction, and any failure rolls back to it.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "firebird/FbError.h"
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

// A job operation of the data module showed its error and answered false.
void require(bool done)
{
    if (!done)
        throw JobError(notSaved());
}

} // namespace

void JobModel::SaveJob()
{
    ValidateJob();
    const QString name = QLatin1String(savepoint);
    txQuery(QStringLiteral("SAVEPOINT ") + name);
    // Back to where the save began; the savepoint is released either way.
    const auto undo = [&name] {
        txQuery(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        txQuery(QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(name));
    };
    try {
        writeJob();
        writeOperations();
        writeSequence();
        saveJobProperties();
        txQuery(QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(name));
    } catch (const FbError& error) {
        undo();
        throw JobError(error.text() + QStringLiteral("\n\n") + notSaved());
    } catch (...) {
        undo();
        throw;
    }
    closeJobDataSets();
    ClearMarkers();
}

void JobModel::writeJob()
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
            txQuery(QString::asprintf("update BOLT set NAME = ?, POS_CTRL = %d where BOLT = %d", r->posSensor, r->bolt),
                    {r->name});
        require(writeMarker(*r));
        require(m_db.SaveTaskProperties(r->bolt, r->taskProperties));
        require(m_db.SaveActionProperties(r->bolt, r->actionProperties));
    }
}

bool JobModel::writeMarker(const tSST& r)
{
    // A bolt that is not placed, or whose marker nobody moved or resized, keeps what is
    // stored; a placed bolt without marker row gets one.
    if (!r.placed || r.markerAsStored())
        return true;
    if (r.stored.row)
        return m_db.UpdateBoltPosition(r.bolt, r.posX, r.posY, r.sizeDivisor);
    txQuery(QString::asprintf("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (%d, ?, ?, %d)", r.bolt,
                              r.sizeDivisor),
            {r.posX, r.posY});
    return true;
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

void JobModel::writeOperations()
{
    const RowSet& targets = m_db.qrySollWerte();
    const auto stored = [&targets](int number) {
        if (!targets.isOpen())
            return false;
        for (int row = 0; row < targets.rowCount(); ++row) {
            if (targets.valueAt(row, QStringLiteral("VAR1")).toInt() == number)
                return true;
        }
        return false;
    };
    const auto remove = [](int number) { txQuery(QString::asprintf("delete from AKTION_01 where VAR1 = %d", number)); };

    for (int at = 0; at < m_operations.count(); ++at) {
        const OperationRow& op = m_operations.row(at);
        if (!stored(op.number))
            continue;
        // An operation that other jobs use is never deleted, and its stored rows stay as
        // they are when this job does not use it any more.
        const bool shared = isSharedOperation(op.number);
        if (!usedInSequences(op.number)) {
            if (!shared)
                remove(op.number);
            continue;
        }
        txQuery(QString::asprintf("update AKTION_01 set NAME = ?, A = ?, A_MAX = ?, A_MIN = ?, T = ?, T_MAX = ?, T_MIN = ?, "
                                  "VORSCHRIFT = %d where VAR1 = %d",
                                  op.check, op.number),
                {op.name, op.a, op.aMax, op.aMin, op.t, op.tMax, op.tMin});
        // Its tool rows were kept when the job was read: the grid's rows take their place.
        if (shared)
            txQuery(QString::asprintf("delete from AKTION_02 where VAR2 = %d", op.number));
        for (int i = 0; i < op.toolCount(); ++i) {
            const ToolRow tool = op.toolRow(i);
            require(m_db.InsertToolAssignment(op.number, tool.tool, tool.program, tool.seq, tool.socket, tool.station));
        }
    }
    // Operations dropped when the job was read (no tool rows) are used by no step.
    for (int number : std::as_const(m_droppedOperations)) {
        if (stored(number) && !usedInSequences(number) && !isSharedOperation(number))
            remove(number);
    }
}

void JobModel::writeSequence()
{
    if (!m_frame)
        return;
    for (const SequenceStep& step : m_frame->left().records()) {
        const tSST* r = record(step.bolt);
        const QString boltName = r ? r->name : QString::number(step.bolt);
        const QString name = (boltName + QLatin1Char(' ') + stageName(step.stage)).left(actionNameLength);
        // An action keeps the tool rows it was stored with while its step keeps its operation.
        const int var2 = storedVar2(step.bolt, step.stage, step.operation);
        const int action = m_db.AddAction(step.bolt, step.operation, var2, step.stage, name, step.description);
        require(action != 0);
        require(m_db.AddSequenceEntry(action, step.step));
    }
}
