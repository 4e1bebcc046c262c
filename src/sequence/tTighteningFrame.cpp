/*
 * Keeps the left step column and an optional parallel one in a two-slot array and applies the
 * editor's commands to both: adding, removing, refocusing and renumbering rows, while `height`
 * follows the left column's row count. Focus is followed through each column's selection model:
 * watchFocus links its current-row signal to focusChanged, which stores the bolt, stage, column
 * and a persistent index of the row and passes them to the host. focusedRecord later turns that
 * index, a displayed position, back into a record through recordAt.
 */
#include "sequence/tTighteningFrame.h"

#include "sequence/SequenceHost.h"
#include "sequence/StepDescription.h"
#include "sequence/StepNumber.h"
#include "sequence/tStaffel.h"

#include <QItemSelectionModel>
#include <algorithm>

tTighteningFrame::tTighteningFrame(SequenceHost& host, const QString& codePage, QObject* parent)
    : QObject(parent), m_host(host), m_codePage(codePage)
{
    // Only the left column is made here; the parallel one comes from createalternativeTool1Click
    // and is watched there.
    m_sequences[0] = new tStaffel(*this, 0);
    watchFocus(*m_sequences[0]);
}

tTighteningFrame::~tTighteningFrame() = default;

tStaffel* tTighteningFrame::sequence(int slot) const
{
    // Any slot other than 0 or 1 answers nullptr instead of reading outside the array.
    return slot == 0 || slot == 1 ? m_sequences[slot] : nullptr;
}

void tTighteningFrame::setHeight(int pixels)
{
    // Clamped, so setHeight(40) stores 56; the signal fires only when the value really changes.
    const int height = std::max(pixels, minimumHeight);
    if (height == m_height)
        return;
    m_height = height;
    emit heightChanged(m_height);
}

int tTighteningFrame::heightFor(int rows)
{
    // heightFor(0) and heightFor(1) give 56 because 38 and 56 fall below the minimum; heightFor(2)
    // gives 74 and heightFor(3) gives 92.
    return std::max(minimumHeight, 38 + rowHeight * rows);
}

bool tTighteningFrame::canAddSteps(int count) const
{
    for (const tStaffel* column : m_sequences) {
        // Compared by subtraction, so highest + count is never formed.
        if (column && column->highestStep() > StepNumber::maximum - count)
            return false;
    }
    return true;
}

int tTighteningFrame::AddStep(int bolt, int stage)
{
    // An existing row is matched in the left column only, and its left record index is returned
    // even when a parallel column exists.
    if (!Stage::isStage(stage))
        return -1;
    tStaffel& leftColumn = left();
    const int existing = leftColumn.findRecord(bolt, stage);
    if (existing >= 0)
        return existing;
    // Checked before anything changes, so a full column never leaves the other with a new row.
    if (!canAddSteps(1))
        return -1;
    // The first row keeps the height at 56; each further one adds 18, as heightFor counts.
    if (leftColumn.recordCount() > 0)
        setHeight(m_height + rowHeight);
    SequenceStep row;
    row.bolt = bolt;
    row.stage = stage;
    row.step = leftColumn.highestStep() + 1;
    int added = leftColumn.appendLast(row);
    if (tStaffel* parallel = m_sequences[1]) {
        // Each column numbers on from its own highest step, since the two may differ after
        // editing: left highest 4 gives step 5, parallel highest 6 gives 7.
        row.step = parallel->highestStep() + 1;
        added = parallel->appendLast(row);
    }
    return added;
}

void tTighteningFrame::addAllClick(int stage)
{
    // Bolts that already have a row of the stage are passed over by AddStep's lookup; the markers
    // are redrawn once, after the loop.
    for (int bolt : m_host.boltIds())
        AddStep(bolt, stage);
    m_host.RedrawMarkers();
}

void tTighteningFrame::RemoveBoltSteps(int bolt, int stage)
{
    for (tStaffel* column : m_sequences) {
        if (!column)
            continue;
        // A bolt going away takes every row it has, also more than one of a stage that a
        // stored sequence may hold; a single stage takes its first row.
        for (;;) {
            const int record = column->findRecord(bolt, stage);
            if (record < 0)
                break;
            // Step and grouping are read before the row goes, since the record index is no longer
            // valid after remove.
            const int step = column->stepOf(record);
            const bool grouped = column->hasPartner(record);
            column->remove(record);
            // A grouped step number is still used by its partners; a lone one leaves a gap that is
            // closed: removing step 2 of 1, 2, 3 turns 3 into 2.
            if (!grouped)
                column->lowerStepsAbove(step);
            if (stage != Stage::Any)
                break;
        }
    }
    setHeight(heightFor(left().recordCount()));
}

int tTighteningFrame::GroupLeader(const tStaffel& sequence, int record) const
{
    return sequence.GroupLeader(record);
}

void tTighteningFrame::MoveStep(tStaffel& sequence, int record, int newStep)
{
    sequence.MoveStep(record, newStep);
}

BoltSteps tTighteningFrame::BoltStepNumbers(int bolt) const
{
    BoltSteps steps;
    for (const SequenceStep& row : left().records()) {
        if (row.bolt != bolt)
            continue;
        // Rows of other stages are ignored, and later rows overwrite earlier ones of the same
        // stage.
        switch (row.stage) {
        case Stage::PreTorque:
            steps.preStepNo = row.step;
            steps.preOperation = row.operation;
            break;
        case Stage::FinalTorque:
            steps.finalStepNo = row.step;
            steps.finalOperation = row.operation;
            break;
        case Stage::CheckTorque:
            steps.checkStepNo = row.step;
            steps.checkOperation = row.operation;
            break;
        default:
            break;
        }
    }
    return steps;
}

void tTighteningFrame::ClearOperationInSteps(int operation)
{
    if (operation <= 0)
        return;
    for (tStaffel* column : m_sequences) {
        // The `column &&` test skips an absent parallel column; 0 stands for no operation.
        for (int r = 0; column && r < column->recordCount(); ++r) {
            if (column->record(r).operation == operation)
                column->setOperation(r, 0);
        }
    }
}

void tTighteningFrame::RefreshOperationInSteps(int operation)
{
    for (tStaffel* column : m_sequences) {
        for (int r = 0; column && r < column->recordCount(); ++r) {
            if (column->record(r).operation == operation)
                column->refreshOperation(r);
        }
    }
}

bool tTighteningFrame::FocusBoltStep(int bolt)
{
    for (tStaffel* column : m_sequences) {
        if (!column)
            continue;
        column->selectionModel()->clearSelection();
        const int rows = column->rowCount();
        const QModelIndex current = column->selectionModel()->currentIndex();
        const int focused = current.isValid() ? current.row() : -1;
        int found = -1;
        // The search runs by displayed position from just below the focused row to the end, then
        // wraps from the top up to and including the focused row. With five rows, focus at 2 and
        // the bolt at 1 and 4, it finds 4; with focus at 4 it finds 1.
        for (int p = focused + 1; p < rows && found < 0; ++p) {
            if (column->record(column->recordAt(p)).bolt == bolt)
                found = p;
        }
        for (int p = 0; p <= focused && p < rows && found < 0; ++p) {
            if (column->record(column->recordAt(p)).bolt == bolt)
                found = p;
        }
        if (found >= 0) {
            column->focusRecord(column->recordAt(found));
            // Returning here leaves the columns after this one untouched; only the columns
            // searched before it lose their focus.
            return true;
        }
        column->removeFocus();
    }
    return false;
}

void tTighteningFrame::SetFocusedDescription(const QString& text)
{
    // Gives -1 when the focused row or its column is gone, so nothing is stored.
    const int record = focusedRecord();
    if (record < 0)
        return;
    m_focusedSequence->setDescription(record, StepDescription::encode(text));
}

void tTighteningFrame::createalternativeTool1Click()
{
    if (m_sequences[1])
        return;
    auto* parallel = new tStaffel(*this, 1);
    for (const SequenceStep& row : left().records()) {
        SequenceStep copy;
        copy.step = row.step;
        copy.operation = row.operation;
        copy.bolt = row.bolt;
        copy.stage = row.stage;
        // Appended in record order with the same step numbers, so groups carry over; N and the
        // description stay at their defaults.
        parallel->append(copy);
    }
    m_sequences[1] = parallel;
    watchFocus(*parallel);
    // Emitted only after the column is stored and watched, so receivers find a filled column.
    emit sequenceCreated(parallel);
}

void tTighteningFrame::deletealternativeAblaufClick()
{
    tStaffel* parallel = m_sequences[1];
    if (!parallel)
        return;
    // Sent before deletion so views can let go of the model; the slot is cleared before the
    // delete.
    emit sequenceAboutToBeDeleted(parallel);
    if (m_focusedSequence == parallel) {
        m_focusedSequence = nullptr;
        m_focusedRow = QPersistentModelIndex();
        m_focusedBolt = -1;
    }
    m_sequences[1] = nullptr;
    delete parallel;
}

void tTighteningFrame::clearSequences()
{
    for (tStaffel* column : m_sequences) {
        // The parallel column stays but is emptied; the focused stage is not reset.
        if (column)
            column->clear();
    }
    m_focusedBolt = -1;
    m_focusedSequence = nullptr;
    m_focusedRow = QPersistentModelIndex();
    setHeight(minimumHeight);
}

int tTighteningFrame::focusedRecord() const
{
    // The model check rejects an index left over from another column; a removed row makes the
    // persistent index invalid.
    if (!m_focusedSequence || !m_focusedRow.isValid() || m_focusedRow.model() != m_focusedSequence.data())
        return -1;
    return m_focusedSequence->recordAt(m_focusedRow.row());
}

QString tTighteningFrame::decodeDescription(const QByteArray& stored) const
{
    return StepDescription::decode(stored, m_codePage);
}

void tTighteningFrame::watchFocus(tStaffel& sequence)
{
    // The lambda holds the column by reference; Qt drops the connection when the selection model
    // or this frame is destroyed.
    connect(sequence.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, &sequence](const QModelIndex& current, const QModelIndex&) { focusChanged(sequence, current); });
}

void tTighteningFrame::focusChanged(tStaffel& sequence, const QModelIndex& current)
{
    // Reset first, so any early exit or exception leaves no focused bolt, while the column and row
    // from the last successful change stay.
    m_focusedBolt = -1;
    if (!current.isValid())
        return;
    try {
        const SequenceStep row = sequence.record(sequence.recordAt(current.row()));
        // A named bolt that cannot be located reports failure 8 and stops before any focus state
        // is stored.
        if (m_host.boltName(row.bolt) && !m_host.LocateBolt(row.bolt)) {
            reportDisplayFailure(BoltNotLocated);
            return;
        }
        m_focusedBolt = row.bolt;
        m_host.boltFocused(row.bolt); // the signal comes only when the focus moved to another row
        m_focusedSequence = &sequence;
        m_focusedRow = QPersistentModelIndex(current);
        m_host.showActionDescription(decodeDescription(row.description));
        m_focusedStage = row.stage;
        m_host.ShowActionProperties(row.bolt, row.stage);
    } catch (...) {
        reportDisplayFailure(FailedFocusChange);
    }
}
