// Reading a job into the model, and ending its editing.
#include "jobeditor/JobModel.h"

#include "base/LongRead.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobError.h"
#include "jobeditor/MarkerGeometry.h"
#include "jobeditor/StoredJobRows.h"
#include "pictures/ThumbnailCache.h"
#include "sequence/OperationNumber.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "station/TDBModule.h"

#include <algorithm>

namespace {

// A job operation of the data module showed its error and answered false: the job cannot be read.
void require(bool done)
{
    if (!done)
        throw JobError(_("The job could not be read."));
}

} // namespace

void JobModel::LoadJob(int part)
{
    const LongRead reading(_("Reading the job …"));
    m_jobPart = part;
    m_imageChanged = false;
    m_droppedOperations.clear();
    m_markerErrorShown = false;
    m_operations.clearNames();
    // Reading takes the stored sequence, the actions and the tool rows of the job's own
    // operations out of the transaction: they live in the model only now; saving writes them
    // anew, closing without saving rolls these deletions back. Tool rows that other jobs use stay.
    StoredJobRows stored;
    try {
        stored = StoredJobRows::read(m_db, part);
    } catch (const StoredJobRows::TakingOutFailed& error) {
        m_db.showError(error.text());
        require(false);
    }
    m_db.setDatabaseModified(true);
    readSharing(stored);
    m_operations.setSharedNumbers(m_sharedOperations);
    // The task list and the operations' values are the data module's editable sets: they
    // hold the rows their own selects would read, read with the rest.
    RowSet& list = m_db.qryBolts();
    list.setParam(QStringLiteral("PART"), part);
    list.openWith(StoredJobRows::boltColumns(), stored.boltRows);
    emit actionDescriptionShown(QString());
    m_taskList.clearValues();
    m_actionList.clearValues();

    readBolts();
    readBoltProperties(stored);
    loadJobProperties(stored);
    loadOperations(part, stored);
    loadToolRows(stored);
    loadSequence(stored);

    emit jobLoaded();
}

void JobModel::readBolts()
{
    ClearMarkers();
    m_markerNotes.clear();
    RowSet& list = bolts();
    for (int row = 0; row < list.rowCount(); ++row) {
        const auto cell = [&](const char* column) { return list.valueAt(row, QLatin1String(column)); };
        tSST& r = addRecord(cell("BOLT").toInt());
        r.name = cell("NAME").toString();
        r.posSensor = cell("POS_CTRL").toInt();
        // A bolt without marker row, or whose row lacks a value, is not placed; its
        // stored values stay as they are until the planner places it.
        const QVariant x = cell("POS_X");
        const QVariant y = cell("POS_Y");
        const QVariant ratio = cell("V_SIZE");
        r.stored.row = !cell("MARKER_ROW").isNull();
        if (!x.isNull())
            r.stored.x = x.toDouble();
        if (!y.isNull())
            r.stored.y = y.toDouble();
        if (!ratio.isNull())
            r.stored.ratio = ratio.toInt();
        r.placed = r.stored.row && r.stored.x && r.stored.y && r.stored.ratio;
        r.posX = r.stored.x.value_or(0.0);
        r.posY = r.stored.y.value_or(0.0);
        r.sizeDivisor = r.stored.ratio.value_or(MarkerGeometry::defaultDivisor);
        if (r.placed) {
            QStringList impossible;
            if (!MarkerGeometry::plausiblePosition(r.posX) || !MarkerGeometry::plausiblePosition(r.posY))
                impossible << _("position %1, %2").arg(QString::number(r.posX, 'g', 6), QString::number(r.posY, 'g', 6));
            if (!MarkerGeometry::plausibleDivisor(r.sizeDivisor))
                impossible << _("size divisor %1").arg(r.sizeDivisor);
            if (!impossible.isEmpty())
                m_markerNotes << r.name + QStringLiteral(": ") + impossible.join(QStringLiteral(", "));
        }
    }
}

// The task and action properties of every bolt of the job.
void JobModel::readBoltProperties(const StoredJobRows& stored)
{
    for (const StoredJobRows::Property& property : stored.properties) {
        tSST* r = record(property.task);
        if (!r)
            continue;
        const QString name = property.name.trimmed();
        const QString value = property.value.trimmed();
        if (!property.step)
            r->taskProperties[name] = value;
        else
            r->actionProperties[*property.step][name] = value;
    }
}

void JobModel::loadOperations(int part, const StoredJobRows& stored)
{
    RowSet& targets = m_db.qrySollWerte();
    targets.setParam(QStringLiteral("PART"), part);
    targets.openWith(StoredJobRows::targetColumns(), stored.targetRows);
    m_operations.clear();
    const auto cell = [&targets](int row, const char* column) { return targets.valueAt(row, QLatin1String(column)); };
    for (int row = 0; row < targets.rowCount(); ++row) {
        const int number = OperationNumber::checked(cell(row, "VAR1").toInt());
        const QString name = cell(row, "NAME").toString();
        OperationRow& op = m_operations.appendRow(number, name);
        m_operations.appendName(name);
        op.check = cell(row, "VORSCHRIFT").toInt();
        op.a = OperationRow::roundedTarget(cell(row, "A"));
        op.aMin = OperationRow::roundedTarget(cell(row, "A_MIN"));
        op.aMax = OperationRow::roundedTarget(cell(row, "A_MAX"));
        op.t = OperationRow::roundedTarget(cell(row, "T"));
        op.tMin = OperationRow::roundedTarget(cell(row, "T_MIN"));
        op.tMax = OperationRow::roundedTarget(cell(row, "T_MAX"));
    }
    m_operations.setFocusedRow(m_operations.count() > 0 ? 0 : -1);
}

void JobModel::loadToolRows(const StoredJobRows& stored)
{
    // The rows of each operation in SEQ order (the process row first).
    QList<const StoredJobRows::ToolRow*> order;
    for (const StoredJobRows::ToolRow& row : stored.toolRows)
        order.append(&row);
    std::stable_sort(order.begin(), order.end(), [](const StoredJobRows::ToolRow* a, const StoredJobRows::ToolRow* b) {
        return a->seq.toInt() < b->seq.toInt();
    });
    for (const StoredJobRows::ToolRow* row : std::as_const(order)) {
        const int at = m_operations.rowOfNumber(row->var2.toInt());
        if (at < 0)
            continue;
        OperationRow& op = m_operations.row(at);
        op.appendToolRow(row->seq, row->tool, row->program, row->bit, row->station);
        m_operations.setExpanded(at, true);
        op.focusedTool = 0;
    }

    // An operation without tool rows cannot be performed: it is dropped, and the steps
    // that used it are read without operation.
    for (int at = m_operations.count() - 1; at >= 0; --at) {
        OperationRow& op = m_operations.row(at);
        if (op.toolCount() > 0)
            continue;
        m_droppedOperations.append(op.number);
        m_operations.removeName(op.name);
        m_operations.removeRow(at);
    }
    m_operations.setFocusedRow(m_operations.count() > 0 ? 0 : -1);
    if (m_operations.count() > 2)
        m_operations.collapseAll();
}

void JobModel::loadSequence(const StoredJobRows& stored)
{
    if (!m_frame)
        return;
    m_frame->clearSequences();
    QHash<int, const StoredJobRows::Action*> actions;
    for (const StoredJobRows::Action& action : stored.actions)
        actions.insert(action.aktion, &action);
    tStaffel& left = m_frame->left();
    for (const StoredJobRows::Step& step : stored.steps) {
        const StoredJobRows::Action* action = actions.value(step.aktion);
        // Every bolt of the job has a record, whatever its number (0, none or one that
        // another bolt has too): the validation tells what is wrong with the number.
        if (!action || !record(action->bolt))
            continue;
        const int n = BoltNumber(action->bolt);
        int operation = action->var1;
        if (m_droppedOperations.contains(operation))
            operation = 0;
        left.append(step.ablauf.value_or(0), n, action->bolt, operation, action->stage, action->description);
    }
    m_frame->setHeight(tTighteningFrame::heightFor(left.recordCount()));
}

void JobModel::closeJobDataSets()
{
    m_db.qryOperations().close();
    m_db.qrySollWerte().close();
    m_db.qryToolPrg().close();
}

void JobModel::CloseJob(int modalResult)
{
    if (m_frame)
        m_frame->left().clear();
    closeJobDataSets();
    try {
        FbTransaction& transaction = m_db.taGraficInterface();
        if (transaction.isActive()) {
            if (modalResult == 1)
                transaction.commitRetaining();
            else {
                transaction.rollbackRetaining();
                // Nothing is pending any more: the work since the last commit is undone.
                m_db.setDatabaseModified(false);
            }
        }
    } catch (const FbError&) {
        // The caller's own commit reports what is wrong with the transaction.
    }
    // A picture changed and not saved went back with the rollback: the cache reads the
    // stored one again the next time it is asked for.
    if (modalResult != 1 && m_imageChanged)
        m_db.thumbnailCache().remove(m_jobPart);
    m_imageChanged = false;
    ClearMarkers();
}
