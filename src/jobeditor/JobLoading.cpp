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
    readSharing(part);
    m_operations.setSharedNumbers(m_sharedOperations);
    require(m_db.OpenBolts(part));
    emit actionDescriptionShown(QString());
    m_taskList.clearValues();
    m_actionList.clearValues();

    readBolts();
    loadJobProperties(part);
    loadOperations(part);
    loadToolRows(part);
    loadSequence(part);

    // The stored sequence now lives in the model only; saving writes it anew, closing
    // without saving rolls these deletions back. Tool rows that other jobs use stay.
    require(m_db.DeleteSequence(part));
    deleteOwnToolRows();
    require(m_db.DeleteActions(part));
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
    readBoltProperties();
}

// The task and action properties of every bolt of the job, in one query.
void JobModel::readBoltProperties()
{
    try {
        FbStatement& q = m_db.prepared(QStringLiteral(
            "select P.TASK, cast(null as integer), P.NAME, P.VAL from TT_TASK_PARAMS P join BOLT B on B.BOLT = P.TASK "
            "where B.PART = ? union all "
            "select P.TASK, P.STEP, P.NAME, P.VAL from TT_ACTION_PARAMS P join BOLT B on B.BOLT = P.TASK "
            "where B.PART = ? order by 1, 2, 3"));
        q.setInt(0, m_jobPart);
        q.setInt(1, m_jobPart);
        q.execute();
        while (q.fetch()) {
            tSST* r = record(q.integer(0));
            if (!r)
                continue;
            const QString name = q.text(2).trimmed();
            const QString value = q.text(3).trimmed();
            if (q.isNull(1))
                r->taskProperties[name] = value;
            else
                r->actionProperties[q.integer(1)][name] = value;
        }
    } catch (const FbError& error) {
        m_db.showError(error.text());
        require(false);
    }
}

void JobModel::loadOperations(int part)
{
    require(m_db.OpenTargetValues(part));
    m_operations.clear();
    RowSet& targets = m_db.qrySollWerte();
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

void JobModel::loadToolRows(int part)
{
    RowSet& assignments = m_db.qryToolPrg();
    assignments.close();
    assignments.setParam(QStringLiteral("PART"), part);
    assignments.open();
    struct Stored
    {
        int seq;
        int row;
    };
    // The rows of each operation in SEQ order (the process row first).
    QList<Stored> order;
    for (int row = 0; row < assignments.rowCount(); ++row)
        order.append({assignments.valueAt(row, QStringLiteral("SEQ")).toInt(), row});
    std::stable_sort(order.begin(), order.end(), [](const Stored& a, const Stored& b) { return a.seq < b.seq; });
    for (const Stored& stored : order) {
        const auto cell = [&](const char* column) { return assignments.valueAt(stored.row, QLatin1String(column)); };
        const int at = m_operations.rowOfNumber(cell("VAR2").toInt());
        if (at < 0)
            continue;
        OperationRow& op = m_operations.row(at);
        op.appendToolRow(cell("SEQ"), cell("TOOL"), cell("PROGRAM"), cell("BIT"), cell("STATION"));
        m_operations.setExpanded(at, true);
        op.focusedTool = 0;
    }
    assignments.close();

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

void JobModel::loadSequence(int part)
{
    if (!m_frame)
        return;
    m_frame->clearSequences();
    RowSet& actions = m_db.qryOperations();
    actions.close();
    actions.setParam(QStringLiteral("PART"), part);
    actions.setFetchAll(true);
    actions.open();
    tStaffel& left = m_frame->left();
    for (int row = 0; row < actions.rowCount(); ++row) {
        const auto cell = [&](const char* column) { return actions.valueAt(row, QLatin1String(column)); };
        const int bolt = cell("BOLT").toInt();
        // Every bolt of the job has a record, whatever its number (0, none or one that
        // another bolt has too): the validation tells what is wrong with the number.
        if (!record(bolt))
            continue;
        const int n = BoltNumber(bolt);
        int operation = cell("VAR1").toInt();
        if (m_droppedOperations.contains(operation))
            operation = 0;
        left.append(cell("ABLAUF").toInt(), n, bolt, operation, cell("STEP").toInt(), cell("DESC").toByteArray());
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
