/*
 * Keeps a linear undo history of JobSnapshot states, each tied to a savepoint named by its state
 * number in the model's graphic transaction. capture() snapshots the job after an action and
 * compares its content with the current state. If the content differs, it reads the stored rows
 * for the union of both states' keys, cuts off any redo tail, pushes a step and sets the next
 * savepoint. undo() rolls back to the earlier savepoint and restores the earlier snapshot. redo()
 * has no savepoint ahead of it, so it writes the step's saved rows over what the database now
 * holds. m_serial keeps the transaction's change serial at the last savepoint; a write the history
 * did not make changes it, and the history then ends through drop().
 */
#include "jobeditor/JobUndoHistory.h"

#include "base/Translation.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobModel.h"
#include "pictures/ThumbnailCache.h"
#include "station/TDBModule.h"

#include <map>

JobUndoHistory::JobUndoHistory(JobModel& model, QObject* parent) : QObject(parent), m_model(model) {}

JobUndoHistory::~JobUndoHistory() = default;

// For example, state 3 uses JOB_UNDO_3, so the savepoint numbers follow m_done.
QString JobUndoHistory::savepointName(int state) const
{
    return QStringLiteral("JOB_UNDO_%1").arg(state);
}

void JobUndoHistory::setSavepoint(int state)
{
    FbTransaction& transaction = m_model.db().taGraficInterface();
    FbStatement(transaction, QStringLiteral("SAVEPOINT ") + savepointName(state)).execute();
    // The serial is read after the SAVEPOINT statement; later checks compare against this value
    // for the state just reached.
    m_serial = transaction.changeSerial();
}

void JobUndoHistory::start()
{
    m_toolsWritten = false;
    m_steps.clear();
    m_done = 0;
    m_current.reset();
    FbTransaction& transaction = m_model.db().taGraficInterface();
    // Without an active transaction no first state exists, active() stays false, and capture, undo
    // and redo do nothing.
    if (transaction.isActive()) {
        auto state = std::make_shared<State>();
        state->job = JobSnapshot::take(m_model);
        m_current = state;
        setSavepoint(0);
    }
    emit changed();
}

// Only the memory is cleared; the savepoints already set stay in the transaction.
void JobUndoHistory::drop()
{
    m_toolsWritten = false;
    m_steps.clear();
    m_done = 0;
    m_current.reset();
    emit changed();
}

void JobUndoHistory::clear()
{
    if (m_current) {
        FbTransaction& transaction = m_model.db().taGraficInterface();
        // The release runs only when nothing was written since the last savepoint; a failure of it
        // is ignored, since the history is dropped anyway.
        if (transaction.isActive() && transaction.changeSerial() == m_serial) {
            // Releasing the first savepoint releases every later one; the work stays.
            try {
                FbStatement(transaction, QStringLiteral("RELEASE SAVEPOINT ") + savepointName(0)).execute();
            } catch (const FbError&) {
            }
        }
    }
    drop();
}

bool JobUndoHistory::capture()
{
    if (!m_current)
        return false;
    FbTransaction& transaction = m_model.db().taGraficInterface();
    if (!transaction.isActive()) {
        drop();
        return false;
    }
    // A data set in the middle of a change is not at rest yet.
    for (const RowSet* set : {&m_model.bolts(), &m_model.db().qrySollWerte()}) {
        // The history is kept; a later capture() picks up the change once both sets are at rest.
        if (set->state() == RowSet::State::Edit || set->state() == RowSet::State::Insert)
            return false;
    }
    JobSnapshot now = JobSnapshot::take(m_model);
    // Only content() counts, so a new selection or focus alone never makes a step.
    const bool jobChanged = now.content() != m_current->job.content();
    if (!jobChanged && !m_toolsWritten) {
        // Written by another path: a rollback to the savepoint would take that along, so
        // the history ends here.
        if (transaction.changeSerial() != m_serial)
            drop();
        else
            m_current->job = std::move(now); // the same job; what the planner looks at follows
        return false;
    }
    try {
        auto after = std::make_shared<State>();
        // Keys of both states are read, so rows the action removed or added are covered. For
        // example, after deleting bolt 7 the saved rows lack it, and a later redo, reading bolt 7
        // as present, deletes it again.
        after->rows = JobStoredRows::read(transaction, m_model.jobPart(), m_current->job.bolts() + now.bolts(),
                                          m_current->job.operationNumbers() + now.operationNumbers());
        if (m_toolsWritten)
            after->tools = std::make_shared<const ToolTableRows>(ToolTableRows::read(transaction));
        after->job = std::move(now);
        // An action that wrote only the tool tables gets a fixed name.
        const QString text = jobChanged ? describe(m_current->job, after->job) : _("change of the tools");
        m_toolsWritten = false;
        // Steps past m_done are dropped. For example, with 5 steps and 2 done, the new step
        // becomes the third and m_done becomes 3.
        m_steps.resize(size_t(m_done));
        m_steps.push_back(Step{text, m_current, after});
        ++m_done;
        m_current = after;
        // The state before the step keeps savepoint m_done-1, which undo() rolls back to.
        setSavepoint(m_done);
    } catch (const FbError&) {
        // Without the rows or the savepoint there is no step to go back by.
        drop();
        return false;
    }
    emit changed();
    return true;
}

void JobUndoHistory::toolsWritten()
{
    if (m_current)
        m_toolsWritten = true;
}

void JobUndoHistory::resumeAfterFailedSave()
{
    if (!m_current)
        return;
    FbTransaction& transaction = m_model.db().taGraficInterface();
    if (!transaction.isActive()) {
        drop();
        return;
    }
    // An unchanged serial means the failed save wrote nothing since the savepoint.
    if (transaction.changeSerial() == m_serial)
        return; // nothing was written
    try {
        // The state's own savepoint: whatever the save left behind goes, the state's rows stay.
        FbStatement(transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(m_done)).execute();
        // Setting the savepoint again also records the serial as it stands after the rollback.
        setSavepoint(m_done);
    } catch (const FbError&) {
        drop();
        return;
    }
    // The model is restored only when the save left the job content different from the state's.
    if (JobSnapshot::take(m_model).content() != m_current->job.content()) {
        restore(*m_current);
        emit restored();
    }
    emit changed();
}

QString JobUndoHistory::undoText() const
{
    return canUndo() ? m_steps[size_t(m_done - 1)].text : QString();
}

QString JobUndoHistory::redoText() const
{
    return canRedo() ? m_steps[size_t(m_done)].text : QString();
}

void JobUndoHistory::restore(const State& state)
{
    // A picture stored by "change image" is read again as the database now holds it.
    if (state.job.pictureChanges() != m_current->job.pictureChanges())
        m_model.db().thumbnailCache().remove(m_model.jobPart());
    state.job.restore(m_model);
}

bool JobUndoHistory::undo()
{
    // An action still pending becomes a step first, so an undo takes back the latest change even
    // if it was not captured yet.
    capture();
    if (!canUndo())
        return false;
    FbTransaction& transaction = m_model.db().taGraficInterface();
    // A write made since the last savepoint would be lost by the rollback, so the history ends
    // instead.
    if (!transaction.isActive() || transaction.changeSerial() != m_serial) {
        drop();
        return false;
    }
    // The step is copied, so its states stay alive through their shared pointers while m_current
    // changes.
    const Step step = m_steps[size_t(m_done - 1)];
    try {
        // The rollback takes back every row the step wrote, tool tables included; that is why undo
        // needs no rows of its own.
        FbStatement(transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(m_done - 1)).execute();
        --m_done;
        restore(*step.before);
        m_current = step.before;
        setSavepoint(m_done);
    } catch (const FbError&) {
        drop();
        // The history is dropped before the error goes on to the caller.
        throw;
    }
    emit restored();
    // A step had written the tools exactly when its after state holds tool rows.
    if (step.after->tools)
        emit toolsRestored();
    emit changed();
    return true;
}

bool JobUndoHistory::redo()
{
    capture();
    if (!canRedo())
        return false;
    FbTransaction& transaction = m_model.db().taGraficInterface();
    if (!transaction.isActive() || transaction.changeSerial() != m_serial) {
        drop();
        return false;
    }
    const Step step = m_steps[size_t(m_done)];
    const JobStoredRows& wanted = step.after->rows;
    try {
        // The database is read with the after state's own keys, so only rows that differ are
        // written.
        wanted.writeOver(transaction,
                         JobStoredRows::read(transaction, wanted.part(), wanted.bolts(), wanted.operations()));
        if (step.after->tools)
            step.after->tools->writeOver(transaction);
    } catch (const FbError&) {
        try {
            // Rolling back to the current state's savepoint discards whatever part of the write
            // went through; an error from it is ignored.
            FbStatement(transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(m_done)).execute();
        } catch (const FbError&) {
        }
        drop();
        throw;
    }
    ++m_done;
    restore(*step.after);
    m_current = step.after;
    // The reached state gets its savepoint, so a later undo of this step can roll back to
    // m_done-1.
    setSavepoint(m_done);
    emit restored();
    if (step.after->tools)
        emit toolsRestored();
    emit changed();
    return true;
}

// ------------------------------------------------------------------ what a step is called

QString JobUndoHistory::describe(const JobSnapshot& before, const JobSnapshot& after)
{
    const auto quoted = [](const QString& text, const QString& name) { return text.arg(name); };
    // Maps keyed by bolt id, so "first" names below follow ascending bolt ids.
    std::map<int, const JobSnapshot::Marker*> old, now;
    for (const JobSnapshot::Marker& m : before.markers())
        old[m.bolt] = &m;
    for (const JobSnapshot::Marker& m : after.markers())
        now[m.bolt] = &m;
    QStringList added, removed, moved, resized, renamed, changed;
    for (const auto& [bolt, m] : now) {
        const auto found = old.find(bolt);
        if (found == old.end()) {
            added << m->name;
            continue;
        }
        const JobSnapshot::Marker& o = *found->second;
        // Placing or unplacing a marker counts as a move.
        if (o.posX != m->posX || o.posY != m->posY || o.placed != m->placed)
            moved << m->name;
        if (o.sizeDivisor != m->sizeDivisor)
            resized << m->name;
        // A rename is named by the bolt's old name.
        if (o.name != m->name)
            renamed << o.name;
        if (o.posSensor != m->posSensor || o.taskProperties != m->taskProperties || o.actionProperties != m->actionProperties)
            changed << m->name;
    }
    for (const auto& [bolt, m] : old) {
        if (now.find(bolt) == now.end())
            removed << m->name;
    }
    // The first matching check names the step, in this order: added bolts, removed bolts, added or
    // removed operations, picture, moves, resizes, renames, operation edits, sequence, bolt
    // properties, job values, bolt rows. For example, an action adding one bolt and moving two is
    // named "new bolt".
    if (added.size() == 1)
        return quoted(_("new bolt '%1'"), added.first());
    if (added.size() > 1)
        return _("%1 new bolts").arg(added.size());
    if (removed.size() == 1)
        return quoted(_("deletion of bolt '%1'"), removed.first());
    if (removed.size() > 1)
        return _("deletion of %1 bolts").arg(removed.size());

    std::map<int, const JobSnapshot::Operation*> oldOps, newOps;
    for (const JobSnapshot::Operation& o : before.operations())
        oldOps[o.number] = &o;
    for (const JobSnapshot::Operation& o : after.operations())
        newOps[o.number] = &o;
    for (const auto& [number, o] : newOps) {
        if (oldOps.find(number) == oldOps.end())
            return quoted(_("new operation '%1'"), o->name);
    }
    for (const auto& [number, o] : oldOps) {
        if (newOps.find(number) == newOps.end())
            return quoted(_("deletion of operation '%1'"), o->name);
    }
    if (before.pictureChanges() != after.pictureChanges())
        return _("change of the image");
    if (moved.size() == 1)
        return quoted(_("move of bolt '%1'"), moved.first());
    if (moved.size() > 1)
        return _("move of %1 bolts").arg(moved.size());
    if (resized.size() == 1)
        return quoted(_("resize of bolt '%1'"), resized.first());
    if (resized.size() > 1)
        return _("resize of %1 bolts").arg(resized.size());
    if (!renamed.isEmpty())
        return quoted(_("rename of bolt '%1'"), renamed.first());
    for (const auto& [number, o] : newOps) {
        // Every number in newOps is in oldOps here, because a new one returned above, so at()
        // finds it.
        const JobSnapshot::Operation& p = *oldOps.at(number);
        if (p.name != o->name)
            return quoted(_("rename of operation '%1'"), p.name);
        if (p.tMin != o->tMin || p.t != o->t || p.tMax != o->tMax || p.aMin != o->aMin || p.a != o->a || p.aMax != o->aMax
            || p.check != o->check)
            return quoted(_("edit of operation '%1'"), p.name);
        // Tool rows are compared by position, so rows that are only reordered also count as a
        // change.
        bool toolsEqual = p.tools.size() == o->tools.size();
        for (int i = 0; toolsEqual && i < p.tools.size(); ++i) {
            const JobSnapshot::ToolCells& a = p.tools.at(i);
            const JobSnapshot::ToolCells& b = o->tools.at(i);
            toolsEqual = a.seq == b.seq && a.tool == b.tool && a.program == b.program && a.socket == b.socket
                         && a.station == b.station;
        }
        if (!toolsEqual)
            return quoted(_("tool rows of operation '%1'"), p.name);
    }
    if (!before.sequenceEqual(after))
        return _("change of the sequence");
    if (!changed.isEmpty())
        return quoted(_("properties of bolt '%1'"), changed.first());
    if (!before.jobValuesEqual(after))
        return _("change of the job properties");
    if (!before.boltRowsEqual(after))
        return _("order of the bolts");
    // Reached when content differed only in parts that none of the checks above compares.
    return _("change of the job");
}
