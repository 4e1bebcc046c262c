/*
 * Holds the open job's editing state for the job editor. It keeps one tSST record per bolt, the
 * operations list and the sequence frame, all in step with the data module's bolt list. Bolt
 * commands (add, place, delete, resize, move) change the stored rows through the data module
 * first, then the records. DrawMarker repaints one marker after taking its step numbers from the
 * frame, and keeps one bolt selected. BoltNumber caches each bolt's number from the list, and any
 * change signal of the list makes that cache stale. Without a frame set by setFrame, the
 * sequence-related steps are skipped.
 */
#include "jobeditor/JobModel.h"

#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobView.h"
#include "jobeditor/MarkerGeometry.h"
#include "sequence/StepNumber.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"

JobModel::JobModel(TDBModule& db, const ProgramSettings& settings, QObject* parent)
    : QObject(parent), m_db(db), m_settings(settings)
{
    // The operations grid edits the data module's target values set directly and decodes text with
    // the station codec.
    m_operations.setTargetValues(&db.qrySollWerte());
    m_operations.setCodec(&codec());
    // Gives the operation numbers used by any step in either sequence column. Without a frame the
    // set is empty.
    m_operations.setStepOperations([this] {
        QSet<int> numbers;
        for (int slot = 0; m_frame && slot < 2; ++slot) {
            if (const tStaffel* column = m_frame->sequence(slot))
                for (const SequenceStep& step : column->records())
                    numbers.insert(step.operation);
        }
        return numbers;
    });
    // Renamed and removed operations are carried into the steps that use them, so the sequence
    // stays in step with the grid.
    connect(&m_operations, &OperationList::operationRenamed, this, [this](int number) {
        if (m_frame)
            m_frame->RefreshOperationInSteps(number);
    });
    connect(&m_operations, &OperationList::operationRemoved, this, [this](int number) {
        if (m_frame)
            m_frame->ClearOperationInSteps(number);
    });
    // The focused bolt's task properties are shown again after a change of operation names.
    connect(&m_operations, &OperationList::namesChanged, this, [this] {
        if (tSST* r = record(focusedListBolt()))
            ShowTaskProperties(*r);
    });
    RowSet& list = db.qryBolts();
    // Any change to the bolt list can change bolt numbers, so the cache in BoltNumber is marked
    // stale instead of being rebuilt on each signal.
    const auto stale = [this] { m_boltNumbersValid = false; };
    connect(&list, &RowSet::rowsReset, this, stale);
    connect(&list, &RowSet::rowsInserted, this, stale);
    connect(&list, &RowSet::rowsRemoved, this, stale);
    connect(&list, &RowSet::rowChanged, this, stale);
    buildPropertyLists();
}

JobModel::~JobModel()
{
    ClearMarkers();
}

void JobModel::setFrame(tTighteningFrame* frame)
{
    m_frame = frame;
}

RowSet& JobModel::bolts() const
{
    return m_db.qryBolts();
}

QString JobModel::stageName(int stage)
{
    // Stages -1, 0 and 1 map to pre, final and check torque; any other stage gives an empty name.
    // The names are translated once, on the first call.
    static const QString names[3] = {_("pre-torque"), _("final torque"), _("check torque")};
    return stage >= -1 && stage <= 1 ? names[stage + 1] : QString();
}

tSST* JobModel::record(int bolt) const
{
    const auto found = m_boltMarkers.find(bolt);
    // The map keeps owning the record; the pointer is good until the bolt is erased or
    // ClearMarkers runs.
    return found == m_boltMarkers.end() ? nullptr : found->second.get();
}

tSST& JobModel::addRecord(int bolt)
{
    auto record = std::make_unique<tSST>(m_settings);
    record->bolt = bolt;
    // A marker image is made only while a view is attached.
    if (m_view)
        record->image = m_view->createMarker(*record);
    tSST& added = *record;
    // A bolt id that is already present has its old record replaced and destroyed.
    m_boltMarkers[bolt] = std::move(record);
    return added;
}

int JobModel::focusedListBolt() const
{
    const RowSet& list = bolts();
    // 0 means no bolt, when the list is closed or has no current row.
    if (!list.isOpen() || list.currentRow() < 0)
        return 0;
    return list.value(QStringLiteral("BOLT")).toInt();
}

void JobModel::setStageView(int stageView)
{
    m_stageView = stageView;
    RedrawMarkers();
}

// ------------------------------------------------------------------ markers

void JobModel::BoltStepNumbers(tSST& record) const
{
    if (!m_frame)
        return;
    // Inside RedrawMarkers the map built there is used, and a bolt absent from it gets a default
    // BoltSteps. Otherwise the frame is asked about this bolt alone.
    const BoltSteps steps = m_allSteps ? m_allSteps->value(record.bolt) : m_frame->BoltStepNumbers(record.bolt);
    record.preStepNo = steps.preStepNo;
    record.finalStepNo = steps.finalStepNo;
    record.checkStepNo = steps.checkStepNo;
    record.preOperation = steps.preOperation;
    record.finalOperation = steps.finalOperation;
    record.checkOperation = steps.checkOperation;
}

void JobModel::DrawMarker(tSST& record, bool selected)
{
    // A marker of any stored size is drawn (at a usable size, inside the picture); only a
    // record without marker control cannot be, which is told once per job.
    if (m_view && !record.image) {
        if (!m_markerErrorShown) {
            m_markerErrorShown = true;
            m_db.prompt().showError(QStringLiteral("Err -11-"));
        }
        return;
    }
    if (selected)
        ShowTaskProperties(record);
    BoltStepNumbers(record);
    if (m_view)
        m_view->paintMarker(record, selected);
    if (!selected)
        return;
    // Only one bolt is drawn as selected: selecting a new one redraws the previous one unselected.
    // That call passes false, so it returns above and goes no deeper.
    const int previous = m_selectedBolt;
    m_selectedBolt = record.bolt;
    if (previous != 0 && previous != record.bolt) {
        if (tSST* old = this->record(previous))
            DrawMarker(*old, false);
    }
}

void JobModel::RedrawMarkers()
{
    // One walk over the saved sequence gives every bolt's steps, as BoltStepNumbers would
    // one bolt at a time: a later row of a stage wins over an earlier one.
    QHash<int, BoltSteps> all;
    if (m_frame) {
        for (const SequenceStep& row : m_frame->left().records()) {
            // all[row.bolt] creates the bolt's entry the first time it is seen. Example:
            // final-stage rows with steps 2 and 5 for bolt 7 leave finalStepNo 5.
            BoltSteps& steps = all[row.bolt];
            if (row.stage == -1) {
                steps.preStepNo = row.step;
                steps.preOperation = row.operation;
            } else if (row.stage == 0) {
                steps.finalStepNo = row.step;
                steps.finalOperation = row.operation;
            } else if (row.stage == 1) {
                steps.checkStepNo = row.step;
                steps.checkOperation = row.operation;
            }
        }
    }
    // The pointer refers to the local map only during the loop. It is reset afterwards, so later
    // calls ask the frame again.
    m_allSteps = &all;
    for (auto& [bolt, record] : m_boltMarkers)
        DrawMarker(*record, bolt == m_selectedBolt);
    m_allSteps = nullptr;
}

void JobModel::ClearMarkers()
{
    // Clearing the map destroys every record, so the current-marker pointer is cleared with it.
    m_boltMarkers.clear();
    m_currentMarker = nullptr;
}

void JobModel::EnsureCurrentMarker()
{
    // A current marker with a real bolt stays current; otherwise the list's focused bolt becomes
    // current, if it has a record.
    if (m_currentMarker && m_currentMarker->bolt != 0)
        return;
    if (tSST* r = record(focusedListBolt()))
        m_currentMarker = r;
}

void JobModel::SelectBolt(tSST& record)
{
    m_currentMarker = &record;
    // The list is moved to the bolt only when it is on another one.
    if (bolts().isOpen() && focusedListBolt() != record.bolt)
        m_db.LocateBolt(record.bolt);
    DrawMarker(record, true);
}

tSST* JobModel::AddBoltAt(const QPointF& position)
{
    // A bolt comes with its final-torque step: no bolt when no step number is left for it.
    if (m_frame && !m_frame->canAddSteps(1)) {
        m_db.showError(StepNumber::rangeText());
        return nullptr;
    }
    RowSet& list = bolts();
    int bolt = 0;
    QString name;
    try {
        // The next number after the highest one: stored numbers never change, and a number
        // freed by a deleted bolt is not given twice.
        int highest = 0;
        // A null number reads as 0. Example: numbers 1, 4 and 2 give highest 4, so the new bolt
        // gets number 5 and the name taskPrefix followed by "5".
        const int seqColumn = list.columnIndex(QStringLiteral("SEQ"));
        for (int row = 0; row < list.rowCount(); ++row)
            highest = qMax(highest, list.valueAt(row, seqColumn).toInt());
        const int seq = highest + 1;
        name = taskPrefix + QString::number(seq);
        list.append();
        list.setValue(QStringLiteral("SEQ"), seq);
        list.setValue(QStringLiteral("NAME"), name);
        list.setValue(QStringLiteral("PART"), m_jobPart);
        list.setValue(QStringLiteral("POS_CTRL"), 0);
        list.post();
        // The bolt id is read back from the list only after the row is posted.
        bolt = list.value(QStringLiteral("BOLT")).toInt();
        m_db.DBChangeEvent();
    } catch (const FbError& error) {
        // A failed insert is cancelled, so the list does not stay in insert state.
        if (list.state() == RowSet::State::Insert)
            list.cancel();
        m_db.showError(error.text());
        return nullptr;
    }
    tSST& r = addRecord(bolt);
    r.name = name;
    r.sizeDivisor = MarkerGeometry::defaultDivisor;
    r.posX = position.x();
    r.posY = position.y();
    // The marker row was inserted with the bolt row.
    r.stored.row = true;
    // The stored values are set only when the position write succeeds; otherwise they stay unset,
    // as for a bolt never placed.
    if (m_db.UpdateBoltPosition(bolt, r.posX, r.posY, r.sizeDivisor)) {
        r.stored.x = r.posX;
        r.stored.y = r.posY;
        r.stored.ratio = r.sizeDivisor;
    }
    // Adds the bolt's final-torque step, for which room was checked at the start.
    if (m_frame)
        m_frame->AddStep(bolt, 0);
    SelectBolt(r); // drawn with its step number
    return &r;
}

bool JobModel::PlaceFocusedBolt(const QPointF& position)
{
    tSST* r = record(focusedListBolt());
    // Only a bolt that has a record and is not yet placed can be placed; otherwise nothing changes
    // and false is returned.
    if (!r || r->placed)
        return false;
    r->placed = true;
    r->posX = position.x();
    r->posY = position.y();
    // A size the marker could not be drawn with is not kept for a marker placed now.
    if (!MarkerGeometry::plausibleDivisor(r->sizeDivisor))
        r->sizeDivisor = MarkerGeometry::defaultDivisor;
    m_currentMarker = r;
    DrawMarker(*r, true);
    emit boltPlaced(r->bolt);
    return true;
}

bool JobModel::DeleteBolt()
{
    EnsureCurrentMarker();
    if (!m_currentMarker || m_currentMarker->bolt == 0)
        return false;
    const int bolt = m_currentMarker->bolt;
    RowSet& list = bolts();
    // The stored row first: a deletion the database refuses leaves the bolt as it was.
    int listRow = -1;
    try {
        // A bolt not found in the list is still removed from the frame and the records below; its
        // list row stays -1.
        if (m_db.LocateBolt(bolt)) {
            listRow = list.currentRow();
            list.remove();
            m_db.DBChangeEvent();
        }
    } catch (const FbError& error) {
        // A refused deletion leaves the bolt in place and selects it again.
        m_db.showError(error.text());
        if (tSST* kept = record(bolt))
            SelectBolt(*kept);
        return true;
    }
    if (m_frame)
        m_frame->RemoveBoltSteps(bolt, -2);
    const auto found = m_boltMarkers.find(bolt);
    if (found != m_boltMarkers.end()) {
        std::unique_ptr<tSST> doomed = std::move(found->second);
        m_boltMarkers.erase(found);
    }
    m_currentMarker = nullptr;
    if (m_selectedBolt == bolt)
        m_selectedBolt = 0;
    // The list is reopened before the markers are redrawn.
    m_db.OpenBolts(m_jobPart);
    RedrawMarkers(); // the other bolts' step numbers moved up
    // The bolt now at the deleted one's place (the last one when it was last) is the
    // selected one everywhere.
    if (list.isOpen() && list.rowCount() > 0) {
        // Example: deleting row 2 of 3 leaves 2 rows, and row 2 is clamped to 1, the last. A list
        // row of -1 is clamped to 0.
        const int row = qBound(0, listRow, list.rowCount() - 1);
        if (tSST* next = record(list.valueAt(row, QStringLiteral("BOLT")).toInt()))
            SelectBolt(*next);
    }
    return true;
}

void JobModel::DeleteAllBolts()
{
    RowSet& list = bolts();
    try {
        // The first row is removed repeatedly until none is left. An error stops the loop, and the
        // records are cleared anyway.
        while (list.isOpen() && list.recordCount() > 0) {
            list.first();
            list.remove();
            m_db.DBChangeEvent();
        }
    } catch (const FbError& error) {
        m_db.showError(error.text());
    }
    ClearMarkers();
    m_selectedBolt = 0;
    m_taskList.clearValues(); // no bolt is left to show
    if (m_frame)
        m_frame->clearSequences();
}

void JobModel::ResizeCurrentMarker(bool increase)
{
    EnsureCurrentMarker();
    if (!m_currentMarker || m_currentMarker->bolt == 0)
        return;
    tSST& r = *m_currentMarker;
    r.sizeDivisor = increase ? MarkerGeometry::increasedDivisor(r.sizeDivisor) : MarkerGeometry::decreasedDivisor(r.sizeDivisor);
    DrawMarker(r, true);
    // After a resize the current marker is released, so EnsureCurrentMarker takes the list's
    // focused bolt next time.
    m_currentMarker = nullptr;
}

void JobModel::ClickResize(tSST& record, bool ctrl, bool shift)
{
    record.sizeDivisor = MarkerGeometry::clickedDivisor(record.sizeDivisor, ctrl, shift);
    DrawMarker(record, true);
    m_currentMarker = nullptr;
}

void JobModel::ApplySizeForAll()
{
    // Nothing is done without a current marker; unlike the resize commands, this one does not look
    // at the list focus.
    if (!m_currentMarker || m_currentMarker->bolt == 0)
        return;
    // The shared size is the usable form of the current marker's divisor, which the current marker
    // itself does not take on.
    const int divisor = MarkerGeometry::usableDivisor(m_currentMarker->sizeDivisor);
    for (auto& [bolt, record] : m_boltMarkers) {
        if (record.get() == m_currentMarker)
            continue;
        record->sizeDivisor = divisor;
        // The other markers are drawn unselected, so the selection does not move.
        DrawMarker(*record, false);
    }
}

void JobModel::MoveMarker(tSST& record, const QPointF& position)
{
    record.posX = position.x();
    record.posY = position.y();
    DrawMarker(record, true);
}

void JobModel::BoltRowFocused(int bolt)
{
    if (tSST* r = record(bolt))
        SelectBolt(*r);
}

bool JobModel::ChangeBoltSeq(int bolt, int part, int targetSeq)
{
    bool done = false;
    try {
        // A stored procedure moves the bolt to the target number, with arguments in the order:
        // number, part, bolt.
        txQuery(QString::asprintf("execute procedure CHANGE_BOLT_SEQ %d, %d, %d", targetSeq, part, bolt));
        done = true;
    } catch (const FbError& error) {
        m_db.showError(error.text());
    }
    // The list is reopened whether or not the procedure succeeded, so it shows the stored order.
    m_db.OpenBolts(m_jobPart);
    return done;
}

void JobModel::BoltRowEdited(int row)
{
    const RowSet& list = bolts();
    if (row < 0 || row >= list.rowCount())
        return;
    tSST* r = record(list.valueAt(row, QStringLiteral("BOLT")).toInt());
    if (!r)
        return;
    const QString name = list.valueAt(row, QStringLiteral("NAME")).toString();
    const int sensor = list.valueAt(row, QStringLiteral("POS_CTRL")).toInt();
    // A name change redraws the marker as selected, taking the sensor along. A change of the
    // sensor alone only shows the task properties again.
    if (name != r->name) {
        r->name = name;
        r->posSensor = sensor;
        DrawMarker(*r, true);
    } else if (sensor != r->posSensor) {
        r->posSensor = sensor;
        ShowTaskProperties(*r);
    }
}

// ------------------------------------------------------------------ the frame's host

int JobModel::BoltNumber(int bolt) const
{
    // The map is built only when a list change has marked it stale.
    if (!m_boltNumbersValid) {
        m_boltNumbers.clear();
        const RowSet& list = bolts();
        if (list.isOpen()) {
            const int boltColumn = list.columnIndex(QStringLiteral("BOLT"));
            const int seqColumn = list.columnIndex(QStringLiteral("SEQ"));
            // Walking backwards lets the first row of a bolt overwrite later ones. Example: bolt 7
            // in row 0 (number 3) and row 4 (number 8) gets 3.
            for (int row = list.rowCount() - 1; row >= 0; --row) // the first row of a bolt wins
                m_boltNumbers.insert(list.valueAt(row, boltColumn).toInt(), list.valueAt(row, seqColumn).toInt());
        }
        m_boltNumbersValid = true;
    }
    // A bolt not in the list, or a closed list, gives 0.
    return m_boltNumbers.value(bolt, 0);
}

std::optional<QString> JobModel::boltName(int bolt) const
{
    // nullopt tells a bolt without a record apart from one whose name is empty.
    if (const tSST* r = record(bolt))
        return r->name;
    return std::nullopt;
}

QList<int> JobModel::boltIds() const
{
    QList<int> ids;
    for (const auto& entry : m_boltMarkers)
        ids << entry.first;
    return ids;
}

bool JobModel::LocateBolt(int bolt)
{
    return m_db.LocateBolt(bolt);
}

QString JobModel::OperationText(int operation) const
{
    return m_operations.OperationText(operation);
}

int JobModel::FindOperationByName(const QString& name) const
{
    return m_operations.FindOperationByName(name);
}

QStringList JobModel::operationNames() const
{
    return m_operations.operationNames();
}

void JobModel::boltFocused(int bolt)
{
    // Unlike BoltRowFocused, this also signals that the list should focus the bolt, and only when
    // it has a record.
    if (tSST* r = record(bolt)) {
        SelectBolt(*r);
        emit boltListFocus(bolt);
    }
}

void JobModel::showActionDescription(const QString& text)
{
    emit actionDescriptionShown(text);
}
