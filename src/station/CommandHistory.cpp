/*
 * Keeps an undo and redo history on the main transaction through savepoints named UNDO_STEP_n.
 * run() sets a savepoint and runs the work with m_running set, then either records a Step with the
 * generator ranges it drew or rolls back. undo() rolls back to the step's savepoint; redo() sets
 * it again and replays the work through runAgain(). Every change ends in settle(), which stores
 * the transaction's change serial; valid() compares against it later, so writes from elsewhere
 * void the history.
 */
#include "station/CommandHistory.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QScopedValueRollback>

CommandHistory::CommandHistory(std::function<FbTransaction&()> transaction, QObject* parent)
    : QObject(parent), m_transaction(std::move(transaction))
{
}

CommandHistory::~CommandHistory() = default;

QString CommandHistory::savepointName(int step) const
{
    // Step 0 gets UNDO_STEP_1, so a savepoint's number is one more than its step's index.
    return QStringLiteral("UNDO_STEP_%1").arg(step + 1);
}

void CommandHistory::execute(const QString& statement)
{
    FbStatement(m_transaction(), statement).execute();
}

bool CommandHistory::valid() const
{
    // An empty history counts as valid even without an active transaction.
    if (m_steps.empty())
        return true;
    const FbTransaction& transaction = m_transaction();
    return transaction.isActive() && transaction.changeSerial() == m_serial;
}

bool CommandHistory::checkValid()
{
    // While a command's work runs its own writes move the serial on: that is not another path.
    if (m_running || valid())
        return true;
    m_steps.clear();
    m_done = 0;
    emit changed();
    return false;
}

GeneratorStand::Values CommandHistory::generators()
{
    try {
        if (!m_generatorsKnown) {
            // Which generators exist is read once and cached until clear(). Any read error answers
            // an empty set, which turns off generator tracking for that call.
            m_generators = GeneratorStand::present(m_transaction());
            m_generatorsKnown = true;
        }
        return GeneratorStand::read(m_transaction(), m_generators);
    } catch (const FbError&) {
        return {};
    }
}

bool CommandHistory::runAgain(const Step& step)
{
    // Back to where the first run found the generators, so that the redo draws the numbers
    // the first run drew (the undo freed them); afterwards forward again to where they stood.
    FbTransaction& transaction = m_transaction();
    // A step that drew nothing skips reading the generators entirely.
    const GeneratorStand::Values stand = step.drawn.isEmpty() ? GeneratorStand::Values() : generators();
    const auto forward = [&] {
        if (stand.isEmpty())
            return;
        const GeneratorStand::Values now = generators();
        for (auto it = stand.cbegin(); it != stand.cend(); ++it)
            if (now.contains(it.key()) && now.value(it.key()) < it.value())
                GeneratorStand::move(transaction, it.key(), now.value(it.key()), it.value());
    };
    bool kept = false;
    try {
        for (auto it = step.drawn.cbegin(); it != step.drawn.cend(); ++it) {
            // A generator missing from stand is taken as already at before and is not moved. A
            // generator whose before is 100 and current is 120 is set back to 100.
            const qint64 current = stand.value(it.key(), it.value().before);
            if (current > it.value().before)
                GeneratorStand::move(transaction, it.key(), current, it.value().before);
        }
        kept = step.work();
    } catch (...) {
        try {
            forward();
        } catch (const FbError&) {
        }
        throw;
    }
    forward();
    return kept;
}

void CommandHistory::settle()
{
    m_serial = m_transaction().changeSerial();
    emit changed();
}

bool CommandHistory::run(const QString& text, const Work& work)
{
    if (m_running)
        return work();
    checkValid();
    // Without an active transaction there is no savepoint to take, so the work runs untracked.
    if (!m_transaction().isActive())
        return work();
    const int step = m_done;
    // pendingBefore is read before the savepoint, so undo can tell whether the command started
    // from a transaction without work.
    const bool pendingBefore = m_transaction().hasPendingWork();
    try {
        execute(QStringLiteral("SAVEPOINT ") + savepointName(step));
    } catch (const FbError&) {
        return work(); // no savepoint, no step: the command still runs as it always did
    }
    m_steps.resize(size_t(m_done)); // what was undone cannot be redone after a new command
    // The generators are read before the work; an empty read means the step records no drawn
    // ranges.
    const GeneratorStand::Values before = generators();
    bool kept = false;
    try {
        QScopedValueRollback running(m_running, true);
        kept = work();
    } catch (...) {
        try {
            execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(step));
        } catch (const FbError&) {
        }
        settle();
        throw;
    }
    if (kept) {
        Step done{text, work, {}, pendingBefore};
        if (!before.isEmpty()) {
            const GeneratorStand::Values after = generators();
            // Only generators that advanced are recorded: a before of 40 and an after of 43
            // records {40, 43}.
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                if (before.contains(it.key()) && it.value() > before.value(it.key()))
                    done.drawn.insert(it.key(), Drawn{before.value(it.key()), it.value()});
        }
        m_steps.push_back(std::move(done));
        ++m_done;
    } else {
        // When nothing is kept, the savepoint is rolled back and no step is recorded. The redo
        // steps were already dropped above.
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(step));
    }
    settle();
    return kept;
}

void CommandHistory::runAsPartOfLastStep(const std::function<void()>& work)
{
    if (m_running) { // inside a command's work it is part of that command
        work();
        return;
    }
    // held is taken before the work, so the serial is moved on only if the history was still
    // valid. The writes then count as part of the last step instead of voiding it.
    const bool held = checkValid();
    QScopedValueRollback running(m_running, true);
    work();
    if (held && !m_steps.empty() && m_transaction().isActive())
        m_serial = m_transaction().changeSerial();
}

bool CommandHistory::canUndo() const
{
    return m_done > 0 && valid();
}

bool CommandHistory::canRedo() const
{
    return m_done < int(m_steps.size()) && valid();
}

QString CommandHistory::undoText() const
{
    return canUndo() ? m_steps[size_t(m_done - 1)].text : QString();
}

QString CommandHistory::redoText() const
{
    return canRedo() ? m_steps[size_t(m_done)].text : QString();
}

bool CommandHistory::undo()
{
    if (!checkValid() || m_done == 0)
        return false;
    try {
        // A failed rollback clears the whole history before the error is passed on.
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(m_done - 1));
    } catch (const FbError&) {
        clear();
        throw;
    }
    --m_done;
    // The transaction is as the command found it: without work if it had none then.
    if (!m_steps[size_t(m_done)].pendingBefore)
        m_transaction().setPendingWork(false);
    settle();
    emit restored();
    return true;
}

bool CommandHistory::redo()
{
    if (!checkValid() || m_done >= int(m_steps.size()))
        return false;
    const int step = m_done;
    // The step is copied because the resize on failure would destroy the element being run.
    const Step again = m_steps[size_t(step)];
    execute(QStringLiteral("SAVEPOINT ") + savepointName(step));
    bool kept = false;
    try {
        QScopedValueRollback running(m_running, true);
        kept = runAgain(again);
    } catch (...) {
        try {
            execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(step));
        } catch (const FbError&) {
        }
        // A failed redo drops this step and every step after it.
        m_steps.resize(size_t(step));
        settle();
        emit restored();
        throw;
    }
    if (kept) {
        ++m_done;
    } else {
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(step));
        m_steps.resize(size_t(step));
    }
    settle();
    emit restored();
    return kept;
}

void CommandHistory::clear()
{
    // Savepoints are released only while the history still matches the transaction; otherwise they
    // may already be gone.
    if (!m_steps.empty() && valid()) {
        // Releasing the first savepoint releases every later one; the work stays.
        try {
            execute(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(0));
        } catch (const FbError&) {
        }
    }
    m_steps.clear();
    m_done = 0;
    m_generatorsKnown = false; // another database may be opened next
    if (m_transaction().isActive())
        m_serial = m_transaction().changeSerial();
    emit changed();
}
