// The job model's property lists: the task list with the bolt's fixed data, the action
// list of the focused step, the job list, and how job property values are kept.
#include "jobeditor/JobModel.h"

#include "base/NumberEntry.h"
#include "base/ProgramSettings.h"
#include "base/Translation.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "jobeditor/StoredJobRows.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "station/TDBModule.h"
#include "station/TextEntry.h"
#include "station/txQuery.h"

#include <limits>

namespace {

const QColor silver(0xC0, 0xC0, 0xC0);

} // namespace

PropertyList::Entry JobModel::propertyValue(const PropertyList::Row& row, const QString& text) const
{
    QString value = text.trimmed();
    if (value.isEmpty())
        return {value, QString()};
    if (row.type == PropertyInteger || row.type == PropertyFloat) {
        const NumberEntry::Field field = row.type == PropertyInteger
            ? NumberEntry::wholeField(row.title, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())
            : NumberEntry::decimalField(row.title);
        const NumberEntry::Reading number = NumberEntry::read(value, field);
        if (!number.ok) {
            const QString refusal = row.type == PropertyInteger
                ? QStringLiteral("invalid integer!") + QLatin1Char('\n') + number.refusal
                : number.refusal;
            return {QString(), refusal};
        }
        value = NumberEntry::storedText(number.value);
    }
    const QString problem = TextEntry::problem(value, TextEntry::propertyValueLength, &codec(), row.title);
    if (!problem.isEmpty())
        return {QString(), problem};
    return {value, QString()};
}

QString JobModel::boltNameProblem(const QString& name) const
{
    return TextEntry::problem(name, boltNameRoom(), &codec(), _("Task"));
}

int JobModel::boltNameRoom() const
{
    // The action name of each step is the bolt's name, a blank and the stage's name.
    int longest = 0;
    for (int stage = -1; stage <= (m_settings.NACHANZUG ? 1 : 0); ++stage)
        longest = qMax(longest, int(codec().encode(stageName(stage)).size()));
    return qMin(TextEntry::boltNameLength, TextEntry::actionNameLength - 1 - longest);
}

const TextCodec& JobModel::codec() const
{
    return m_db.dbGraficInterface().codec();
}

void JobModel::buildPropertyLists()
{
    const bool check = m_settings.NACHANZUG;
    QList<PropertyList::Row> rows;
    const auto add = [&rows](const QString& title, int type, bool editable) {
        rows.append({title, QString(), type, editable});
        return int(rows.size()) - 1;
    };
    m_taskRows.name = add(_("Name"), PropertyText, true);
    m_taskRows.number = add(_("Number"), PropertyInteger, true);
    for (auto it = m_settings.taskPropertyNames.cbegin(); it != m_settings.taskPropertyNames.cend(); ++it)
        add(it.key(), it.value(), true);
    m_taskRows.posSensor = add(_("Position sensor(PS)"), PropertyInteger, false);
    m_taskRows.stepNo[0] = add(_("pre-torque seq."), PropertyInteger, false);
    m_taskRows.stepNo[1] = add(_("final torque seq."), PropertyInteger, false);
    if (check)
        m_taskRows.stepNo[2] = add(_("check torque seq."), PropertyInteger, false);
    m_taskRows.operation[0] = add(stageName(-1), PropertyText, false);
    m_taskRows.operation[1] = add(stageName(0), PropertyText, true);
    if (check)
        m_taskRows.operation[2] = add(stageName(1), PropertyText, false);
    m_taskList.setReadOnlyTitleColour(silver);
    m_taskList.setRows(rows);
    m_taskList.setEntryRule([this](int row, const QString& text) { return taskEntry(row, text); });

    QList<PropertyList::Row> actions;
    for (auto it = m_settings.actionPropertyNames.cbegin(); it != m_settings.actionPropertyNames.cend(); ++it)
        actions.append({it.key(), QString(), it.value(), true});
    m_actionList.setRows(actions);
    m_actionList.setEntryRule([this](int row, const QString& text) { return actionEntry(row, text); });

    QList<PropertyList::Row> job;
    for (auto it = m_settings.jobPropertyNames.cbegin(); it != m_settings.jobPropertyNames.cend(); ++it)
        job.append({it.key(), QString(), it.value(), true});
    m_jobList.setRows(job);
    m_jobList.setEntryRule([this](int row, const QString& text) {
        const PropertyList::Entry entry = propertyValue(m_jobList.rows().at(row), text);
        if (entry.refusal.isEmpty())
            m_jobValues[m_jobList.rows().at(row).title] = entry.value;
        return entry;
    });
}

void JobModel::ShowTaskProperties(tSST& record)
{
    BoltStepNumbers(record);
    PropertyList& list = m_taskList;
    list.setValue(m_taskRows.name, record.name);
    list.setValue(m_taskRows.number, QString::number(BoltNumber(record.bolt)));
    list.setValue(m_taskRows.posSensor, QString::number(record.posSensor));
    for (int stage = -1; stage <= 1; ++stage) {
        const int i = stage + 1;
        list.setValue(m_taskRows.stepNo[i], QString::number(record.stepNo(stage)));
        list.setValue(m_taskRows.operation[i], OperationText(record.operation(stage)));
    }
    list.setEditable(m_taskRows.operation[0], record.preStepNo != 0);
    list.setEditable(m_taskRows.operation[2], record.checkStepNo != 0);
    for (auto it = record.taskProperties.cbegin(); it != record.taskProperties.cend(); ++it)
        list.setValue(list.rowOf(it.key()), it.value());
}

void JobModel::ShowActionProperties(int bolt, int stage)
{
    const tSST* r = record(bolt);
    if (!r || !r->actionProperties.contains(stage))
        return;
    const PropertyMap& values = r->actionProperties[stage];
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_actionList.setValue(m_actionList.rowOf(it.key()), it.value());
}

void JobModel::SetStageOperation(int stage, int bolt, int operation)
{
    if (!m_frame)
        return;
    tStaffel& left = m_frame->left();
    for (int i = 0; i < left.recordCount(); ++i) {
        const SequenceStep& step = left.record(i);
        if (step.bolt == bolt && step.stage == stage)
            left.setOperation(i, operation);
    }
}

PropertyList::Entry JobModel::taskEntry(int row, const QString& text)
{
    const int bolt = focusedListBolt();
    tSST* r = record(bolt);
    if (row == m_taskRows.name) {
        const QString problem = boltNameProblem(text);
        if (!problem.isEmpty())
            return {QString(), problem};
        RowSet& list = bolts();
        if (bolt != 0) {
            try {
                list.edit();
                list.setValue(QStringLiteral("NAME"), text);
                list.post();
                m_db.DBChangeEvent();
            } catch (const FbError& error) {
                if (list.state() == RowSet::State::Edit)
                    list.cancel();
                return {QString(), error.text()};
            }
        }
        if (r) {
            r->name = text;
            DrawMarker(*r, true);
        }
        return {text, QString()};
    }
    for (int stage = -1; stage <= 1; ++stage) {
        if (row != m_taskRows.operation[stage + 1])
            continue;
        const int operation = FindOperationByName(text);
        if (r)
            SetStageOperation(stage, bolt, operation);
        return {text, QString()};
    }
    const PropertyList::Row& line = m_taskList.rows().at(row);
    const PropertyList::Entry entry = propertyValue(line, text);
    if (entry.refusal.isEmpty() && r)
        r->taskProperties[line.title] = entry.value;
    return entry;
}

PropertyList::Entry JobModel::actionEntry(int row, const QString& text)
{
    const tTighteningFrame::FocusedStep focused =
        m_frame ? m_frame->FocusedBoltAndStage() : tTighteningFrame::FocusedStep{};
    tSST* r = record(focused.bolt);
    if (!r)
        return {QString(), _("No focused action! Press 'ESC' button.")};
    const PropertyList::Row& line = m_actionList.rows().at(row);
    const PropertyList::Entry entry = propertyValue(line, text);
    if (entry.refusal.isEmpty())
        r->actionProperties[focused.stage][line.title] = entry.value;
    return entry;
}

void JobModel::loadJobProperties(const StoredJobRows& stored)
{
    m_jobValues.clear();
    m_jobList.clearValues();
    for (const auto& [name, value] : stored.jobProperties)
        m_jobValues[name.trimmed()] = value.trimmed();
    for (auto it = m_jobValues.cbegin(); it != m_jobValues.cend(); ++it)
        m_jobList.setValue(m_jobList.rowOf(it.key()), it.value());
}
