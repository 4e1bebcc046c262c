/*
 * Captures the job editor's editable state from JobModel as plain values (bolt markers, operation
 * rows with their tool cells, the one or two sequence columns, job values, and the held rows of
 * the bolt list and the target values), and restore writes it back. take fills every field and
 * then calls computeContent, which serializes the state with QDataStream into m_content.
 * Selection, focus, expansion and frame height are kept for restore but are not part of m_content.
 * restore drops the markers the snapshot lacks, rewrites records, row sets, operations, sequences
 * and values, and redraws the views last.
 */
#include "jobeditor/JobSnapshot.h"

#include "firebird/RowSet.h"
#include "jobeditor/JobModel.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "station/TDBModule.h"

#include <QDataStream>
#include <QIODevice>

namespace {

void writeProperties(QDataStream& out, const PropertyMap& properties)
{
    // The count first, then key and value for each entry.
    out << qint32(properties.size());
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        out << it.key() << it.value();
}

// A cell as held: whether it is empty, its type and its text (an empty cell and 0 differ).
void writeValue(QDataStream& out, const QVariant& value)
{
    // The first value is true for a null or invalid cell, so an empty cell and 0 give different
    // bytes. It is followed by the type id, then the value: byte arrays and doubles in their own
    // form, every other type as its string.
    out << (value.isNull() || !value.isValid()) << qint32(value.typeId());
    if (value.typeId() == QMetaType::QByteArray)
        out << value.toByteArray();
    else if (value.typeId() == QMetaType::Double)
        out << value.toDouble();
    else
        out << value.toString();
}

void writeRows(QDataStream& out, const QVector<QVector<QVariant>>& rows)
{
    // Rows and cells are each preceded by their count, so where one row ends is part of the bytes.
    out << qint32(rows.size());
    for (const QVector<QVariant>& row : rows) {
        out << qint32(row.size());
        for (const QVariant& value : row)
            writeValue(out, value);
    }
}

void writeOptional(QDataStream& out, const std::optional<double>& value)
{
    // A flag and then the value, or 0.0: an absent value and 0.0 differ only by the flag.
    out << value.has_value() << value.value_or(0.0);
}

} // namespace

JobSnapshot JobSnapshot::take(JobModel& model)
{
    JobSnapshot s;
    // One Marker per entry of m_boltMarkers, in that container's order.
    for (const auto& [bolt, record] : model.m_boltMarkers) {
        Marker m;
        m.bolt = bolt;
        m.posX = record->posX;
        m.posY = record->posY;
        m.sizeDivisor = record->sizeDivisor;
        m.name = record->name;
        m.posSensor = record->posSensor;
        m.taskProperties = record->taskProperties;
        m.actionProperties = record->actionProperties;
        m.placed = record->placed;
        m.stored = record->stored;
        s.m_markers.push_back(std::move(m));
    }
    s.m_selectedBolt = model.m_selectedBolt;

    const OperationList& operations = model.m_operations;
    for (int row = 0; row < operations.count(); ++row) {
        const OperationRow& op = operations.row(row);
        Operation o;
        o.number = op.number;
        o.name = op.name;
        o.tMin = op.tMin;
        o.t = op.t;
        o.tMax = op.tMax;
        o.aMin = op.aMin;
        o.a = op.a;
        o.aMax = op.aMax;
        o.check = op.check;
        o.expanded = op.expanded;
        o.focusedTool = op.focusedTool;
        for (int tool = 0; tool < op.toolCount(); ++tool)
            o.tools.append({op.toolCell(tool, OperationRow::ToolSeq), op.toolCell(tool, OperationRow::ToolTool),
                            op.toolCell(tool, OperationRow::ToolProgram), op.toolCell(tool, OperationRow::ToolSocket),
                            op.toolCell(tool, OperationRow::ToolStation)});
        s.m_operations.push_back(std::move(o));
    }
    s.m_operationNames = operations.operationNames();
    s.m_focusedOperation = operations.focusedRow();

    if (const tTighteningFrame* frame = model.m_frame) {
        // Slot 0 is the main sequence column; slot 1 exists only for a parallel sequence, so
        // m_parallel records whether it is there.
        for (int slot = 0; slot < 2; ++slot) {
            if (const tStaffel* column = frame->sequence(slot))
                s.m_steps[slot] = column->records();
        }
        s.m_parallel = frame->sequence(1) != nullptr;
        s.m_frameHeight = frame->height();
    }

    s.m_jobValues = model.m_jobValues;
    for (const PropertyList::Row& row : model.m_jobList.rows())
        s.m_jobListValues << row.value;
    s.m_imageChanged = model.m_imageChanged;
    s.m_pictureChanges = model.m_pictureChanges;
    s.m_boltRows = model.bolts().heldRows();
    s.m_targetRows = model.m_db.qrySollWerte().heldRows();
    // Runs last, once every field it reads is filled.
    s.computeContent();
    return s;
}

void JobSnapshot::computeContent()
{
    QDataStream out(&m_content, QIODevice::WriteOnly);
    // Each list is written with its count first, so two different states cannot give the same
    // bytes by shifting where a list ends.
    out << qint32(m_markers.size());
    for (const Marker& m : m_markers) {
        out << qint32(m.bolt) << m.posX << m.posY << qint32(m.sizeDivisor) << m.name << qint32(m.posSensor) << m.placed
            << m.stored.row;
        writeOptional(out, m.stored.x);
        writeOptional(out, m.stored.y);
        // The optional ratio is written like writeOptional does, as a flag and then the value or
        // 0.
        out << m.stored.ratio.has_value() << qint32(m.stored.ratio.value_or(0));
        writeProperties(out, m.taskProperties);
        out << qint32(m.actionProperties.size());
        for (auto stage = m.actionProperties.cbegin(); stage != m.actionProperties.cend(); ++stage) {
            out << qint32(stage.key());
            writeProperties(out, stage.value());
        }
    }
    out << qint32(m_operations.size());
    for (const Operation& o : m_operations) {
        // Neither expanded nor focusedTool is written: opening a row or moving the focus does not
        // change the content.
        out << qint32(o.number) << o.name << o.tMin << o.t << o.tMax << o.aMin << o.a << o.aMax << qint32(o.check)
            << qint32(o.tools.size());
        for (const ToolCells& tool : o.tools) {
            for (const QVariant* cell : {&tool.seq, &tool.tool, &tool.program, &tool.socket, &tool.station})
                writeValue(out, *cell);
        }
    }
    out << m_operationNames << m_parallel;
    for (const QVector<SequenceStep>& steps : m_steps) {
        out << qint32(steps.size());
        for (const SequenceStep& step : steps)
            out << qint32(step.step) << qint32(step.n) << qint32(step.bolt) << qint32(step.operation) << qint32(step.stage)
                << step.description;
    }
    writeProperties(out, m_jobValues);
    out << m_jobListValues << m_imageChanged << qint32(m_pictureChanges);
    writeRows(out, m_boltRows);
    writeRows(out, m_targetRows);
}

QSet<int> JobSnapshot::bolts() const
{
    QSet<int> ids;
    for (const Marker& m : m_markers)
        ids.insert(m.bolt);
    return ids;
}

QSet<int> JobSnapshot::operationNumbers() const
{
    QSet<int> numbers;
    for (const Operation& o : m_operations)
        numbers.insert(o.number);
    return numbers;
}

bool JobSnapshot::sequenceEqual(const JobSnapshot& other) const
{
    // Two columns are the same when they have equal lengths and each step matches in step, bolt,
    // operation, stage and description; n is ignored.
    const auto same = [](const QVector<SequenceStep>& a, const QVector<SequenceStep>& b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            const SequenceStep& x = a.at(i);
            const SequenceStep& y = b.at(i);
            if (x.step != y.step || x.bolt != y.bolt || x.operation != y.operation || x.stage != y.stage
                || x.description != y.description)
                return false;
        }
        return true;
    };
    return m_parallel == other.m_parallel && same(m_steps[0], other.m_steps[0]) && same(m_steps[1], other.m_steps[1]);
}

void JobSnapshot::restore(JobModel& model) const
{
    // Bolt records: those the snapshot lacks go with their markers, the others take its values.
    const QSet<int> kept = bolts();
    for (auto it = model.m_boltMarkers.begin(); it != model.m_boltMarkers.end();) {
        if (kept.contains(it->first)) {
            ++it;
            continue;
        }
        // The current marker is cleared before its record is erased, so it never points at a
        // removed record.
        if (model.m_currentMarker == it->second.get())
            model.m_currentMarker = nullptr;
        it = model.m_boltMarkers.erase(it);
    }
    for (const Marker& m : m_markers) {
        tSST* r = model.record(m.bolt);
        // A bolt the model lacks gets a new record.
        if (!r)
            r = &model.addRecord(m.bolt);
        r->posX = m.posX;
        r->posY = m.posY;
        r->sizeDivisor = m.sizeDivisor;
        r->name = m.name;
        r->posSensor = m.posSensor;
        r->taskProperties = m.taskProperties;
        r->actionProperties = m.actionProperties;
        r->placed = m.placed;
        r->stored = m.stored;
    }
    // The selected bolt is kept only if its record exists, otherwise 0; the current marker follows
    // the selection.
    model.m_selectedBolt = model.record(m_selectedBolt) ? m_selectedBolt : 0;
    model.m_currentMarker = model.record(model.m_selectedBolt);

    // The rows of the bolt list and of the stored operation values as the editor held them.
    RowSet& list = model.bolts();
    // A row set is restored only when it is open.
    if (list.isOpen())
        list.restoreRows(m_boltRows);
    RowSet& targets = model.m_db.qrySollWerte();
    if (targets.isOpen())
        targets.restoreRows(m_targetRows);

    OperationList& operations = model.m_operations;
    // The list is rebuilt from scratch. The names are added after the rows, the expansion is set
    // once all rows exist, and the focus is set last.
    operations.clear();
    operations.clearNames();
    for (const Operation& o : m_operations) {
        OperationRow& op = operations.appendRow(o.number, o.name);
        op.tMin = o.tMin;
        op.t = o.t;
        op.tMax = o.tMax;
        op.aMin = o.aMin;
        op.a = o.a;
        op.aMax = o.aMax;
        op.check = o.check;
        for (const ToolCells& tool : o.tools)
            op.appendToolRow(tool.seq, tool.tool, tool.program, tool.socket, tool.station);
        op.focusedTool = o.focusedTool;
    }
    for (const QString& name : m_operationNames)
        operations.appendName(name);
    for (int row = 0; row < int(m_operations.size()); ++row)
        operations.setExpanded(row, m_operations[size_t(row)].expanded);
    operations.setFocusedRow(m_focusedOperation);

    if (tTighteningFrame* frame = model.m_frame) {
        // The second column is created or deleted to match the snapshot before both columns are
        // cleared and refilled.
        if (m_parallel && !frame->sequence(1))
            frame->createalternativeTool1Click();
        else if (!m_parallel && frame->sequence(1))
            frame->deletealternativeAblaufClick();
        frame->clearSequences();
        for (int slot = 0; slot < 2; ++slot) {
            if (tStaffel* column = frame->sequence(slot)) {
                for (const SequenceStep& step : m_steps[slot])
                    column->append(step);
            }
        }
        frame->setHeight(m_frameHeight);
    }

    model.m_jobValues = m_jobValues;
    // Values are restored by row index, only for rows both sides have; extra model rows keep their
    // values.
    for (int row = 0; row < m_jobListValues.size() && row < model.m_jobList.rows().size(); ++row)
        model.m_jobList.setValue(row, m_jobListValues.at(row));
    model.m_imageChanged = m_imageChanged;
    model.m_pictureChanges = m_pictureChanges;

    // The views: every marker with its step numbers, the selected bolt in the list and its
    // properties; no step is focused, so the action properties are empty.
    model.m_actionList.clearValues();
    // No step is focused after a restore, so the action description is emptied too.
    emit model.actionDescriptionShown(QString());
    model.RedrawMarkers();
    // The selected bolt is selected again and focused in the list; without one, the task
    // properties are cleared.
    if (tSST* selected = model.record(model.m_selectedBolt)) {
        model.SelectBolt(*selected);
        emit model.boltListFocus(selected->bolt);
    } else {
        model.m_taskList.clearValues();
    }
}
