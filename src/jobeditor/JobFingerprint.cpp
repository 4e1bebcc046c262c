/*
 * Serializes every editable part of an open job into one byte array with QDataStream, in a fixed
 * order. The order is: bolt list rows, bolt markers with their properties, operations with their
 * tool cells, both sequence columns, the job properties and the picture flag. Collections are
 * written with their counts before their items, except the final job property list, so that items
 * cannot shift between parts without changing the bytes.
 */
#include "jobeditor/JobFingerprint.h"

#include "firebird/RowSet.h"
#include "jobeditor/JobModel.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// A cell as written: its text, and whether it is empty (an empty cell and 0 differ).
void writeValue(QDataStream& out, const QVariant& value)
{
    // toString turns both a null cell and empty text into "", so the leading flag keeps them
    // apart.
    out << (value.isNull() || !value.isValid()) << value.toString();
}

void writeProperties(QDataStream& out, const PropertyMap& properties)
{
    // The count marks where this map's pairs end and the next value begins.
    out << qint32(properties.size());
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        out << it.key() << it.value();
}

} // namespace

QByteArray jobFingerprint(JobModel& model)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);

    const RowSet& list = model.bolts();
    // A closed list writes count 0, the same bytes as an empty open list.
    const int listRows = list.isOpen() ? list.rowCount() : 0;
    out << qint32(listRows);
    for (int row = 0; row < listRows; ++row) {
        for (const char* column : {"BOLT", "SEQ", "NAME", "POS_CTRL"})
            writeValue(out, list.valueAt(row, QString::fromLatin1(column)));
    }

    out << qint32(model.boltMarkers().size());
    // Writes each marker's id, position, size divisor, name and sensor, then its task properties,
    // then its action properties grouped by stage key.
    for (const auto& [bolt, record] : model.boltMarkers()) {
        out << qint32(bolt) << record->posX << record->posY << qint32(record->sizeDivisor) << record->name
            << qint32(record->posSensor);
        writeProperties(out, record->taskProperties);
        out << qint32(record->actionProperties.size());
        for (auto stage = record->actionProperties.cbegin(); stage != record->actionProperties.cend(); ++stage) {
            out << qint32(stage.key());
            writeProperties(out, stage.value());
        }
    }

    OperationList& operations = model.operations();
    out << qint32(operations.count());
    for (int row = 0; row < operations.count(); ++row) {
        const OperationRow& op = operations.row(row);
        out << qint32(op.number) << op.name << op.tMin << op.t << op.tMax << op.aMin << op.a << op.aMax
            << qint32(op.check) << qint32(op.toolCount());
        // Each tool row writes its five cells in a fixed column order, with the null flags of
        // writeValue.
        for (int tool = 0; tool < op.toolCount(); ++tool) {
            for (OperationRow::ToolColumn column : {OperationRow::ToolSeq, OperationRow::ToolTool, OperationRow::ToolProgram,
                                                    OperationRow::ToolSocket, OperationRow::ToolStation})
                writeValue(out, op.toolCell(tool, column));
        }
    }

    const tTighteningFrame& frame = model.frame();
    // Both slots are always written. A flag says whether the column exists, so a missing column
    // differs from an empty one.
    for (int slot = 0; slot < 2; ++slot) {
        const tStaffel* column = frame.sequence(slot);
        out << (column != nullptr);
        if (!column)
            continue;
        out << qint32(column->recordCount());
        for (const SequenceStep& step : column->records())
            out << qint32(step.step) << qint32(step.bolt) << qint32(step.operation) << qint32(step.stage)
                << step.description;
    }

    // The job properties are written as title and value pairs, without a count.
    for (const PropertyList::Row& row : model.jobProperties().rows())
        out << row.title << row.value;
    // Only the flag is written, so a newly stored picture changes the fingerprint without its
    // bytes being included.
    out << model.imageChanged();
    return bytes;
}
