#include "jobeditor/JobSheetReading.h"

#include "base/NumberEntry.h"
#include "base/ProgramSettings.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/ToolRowTexts.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "station/CommandHistory.h"
#include "station/Savepoint.h"
#include "station/TDBModule.h"
#include "tools/ToolDescriptions.h"
#include "tools/ToolUsage.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace JobSheetReading {

namespace {

// A property value as the editor's property lists show it.
QString propertyText(int kind, const QString& value)
{
    if (kind == PropertyInteger || kind == PropertyFloat)
        return NumberEntry::shownText(value);
    return PropertyList::shown(value);
}

// The tool rows' texts as the operations grid shows them, tools named from the database.
ToolRowTexts toolTexts(FbTransaction& transaction)
{
    ToolRowTexts texts;
    texts.setDescribe([&transaction](int tool, int program) {
        FbStatement st(transaction, QStringLiteral("select T.NAME, Y.SCRIPT from TOOL T "
                                                   "left join TT_TOOLTYPE Y on Y.FID = T.TYP where T.TOOL = ?"));
        st.setInt(0, tool);
        st.execute();
        if (!st.fetch())
            return tToolOperation();
        return ToolDescriptions::describe(st.text(1), st.text(0), program, nullptr);
    });
    return texts;
}

void addHeader(JobSheet& sheet, FbTransaction& transaction)
{
    sheet.name = entryName(transaction, sheet.part);
    sheet.catalogPaths = catalogPaths(transaction, sheet.part);
    sheet.families = ToolUsage::selectingFamilies(transaction, {sheet.part}).value(sheet.part);
    // The stamp of the last save is written in a transaction of its own after the main one
    // began: a new snapshot sees it.
    FbTransaction latest(transaction.connection());
    latest.startReadOnly();
    {
        FbStatement st(latest, QStringLiteral("select GUID from IDENT"));
        st.execute();
        if (st.fetch() && !st.isNull(0))
            sheet.saveStamp = st.text(0).trimmed();
    }
    latest.commit();
}

void addProperties(JobSheet& sheet, JobModel& model, const QHash<int, QString>& boltNames, const QList<int>& boltOrder)
{
    const ProgramSettings& settings = model.settings();
    // Task properties: the configured ones, then any other a bolt holds.
    QStringList taskNames = settings.taskPropertyNames.keys();
    QStringList actionNames = settings.actionPropertyNames.keys();
    for (int bolt : boltOrder) {
        const tSST* r = model.record(bolt);
        for (auto it = r->taskProperties.cbegin(); it != r->taskProperties.cend(); ++it)
            if (!taskNames.contains(it.key()))
                taskNames << it.key();
        for (const PropertyMap& values : r->actionProperties)
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (!actionNames.contains(it.key()))
                    actionNames << it.key();
    }
    const auto hasValue = [](const PropertyMap& values, const QStringList& names) {
        for (const QString& name : names)
            if (!PropertyList::shown(values.value(name)).isEmpty())
                return true;
        return false;
    };
    if (!taskNames.isEmpty()) {
        sheet.taskProperties.columns = taskNames;
        for (int bolt : boltOrder) {
            const tSST* r = model.record(bolt);
            if (!hasValue(r->taskProperties, taskNames))
                continue;
            QStringList row{boltNames.value(bolt)};
            for (const QString& name : taskNames)
                row << propertyText(settings.taskPropertyNames.value(name, PropertyText), r->taskProperties.value(name));
            sheet.taskProperties.rows << row;
        }
    }
    if (!actionNames.isEmpty()) {
        sheet.actionProperties.columns = actionNames;
        for (const JobSheet::Step& step : sheet.steps) {
            const int bolt = boltNames.key(step.bolt);
            const tSST* r = model.record(bolt);
            if (!r || !r->actionProperties.contains(step.stage))
                continue;
            const PropertyMap& values = r->actionProperties[step.stage];
            if (!hasValue(values, actionNames))
                continue;
            QStringList row{QString::number(step.step), step.bolt, ToolUsage::stageName(step.stage)};
            for (const QString& name : actionNames)
                row << propertyText(settings.actionPropertyNames.value(name, PropertyText), values.value(name));
            sheet.actionProperties.rows << row;
        }
    }
    const PropertyList& job = model.jobProperties();
    for (int row = 0; row < job.rowCount(); ++row) {
        const QString value = job.index(row, PropertyList::ValueColumn).data().toString();
        if (!value.isEmpty())
            sheet.jobProperties.append({job.rows().at(row).title, value});
    }
}

} // namespace

JobSheet fromModel(JobModel& model, const QDateTime& printed)
{
    JobSheet sheet;
    sheet.part = model.jobPart();
    sheet.printed = printed;
    FbTransaction& transaction = model.db().taGraficInterface();
    addHeader(sheet, transaction);
    sheet.picture = model.jobImage();

    // The bolts in the order of the bolt list.
    QList<int> boltOrder;
    QHash<int, QString> boltNames;
    const RowSet& list = model.bolts();
    if (list.isOpen()) {
        for (int row = 0; row < list.rowCount(); ++row) {
            const int bolt = list.valueAt(row, QStringLiteral("BOLT")).toInt();
            if (model.record(bolt) && !boltOrder.contains(bolt))
                boltOrder << bolt;
        }
    }
    for (const auto& entry : model.boltMarkers())
        if (!boltOrder.contains(entry.first))
            boltOrder << entry.first;
    for (int bolt : boltOrder)
        boltNames.insert(bolt, model.record(bolt)->name);

    // The steps as the sequence frame shows them.
    const tStaffel& left = model.frame().left();
    QHash<int, QList<int>> stepsOfBolt;
    ToolRowTexts texts = toolTexts(transaction);
    OperationList& operations = model.operations();
    for (int position = 0; position < left.rowCount(); ++position) {
        const SequenceStep& row = left.record(left.recordAt(position));
        JobSheet::Step step;
        step.step = row.step;
        step.bolt = model.boltName(row.bolt).value_or(QString::number(row.bolt));
        step.stage = row.stage;
        step.operation = operations.OperationText(row.operation);
        step.description = model.frame().decodeDescription(row.description);
        const int at = row.operation > 0 ? operations.rowOfNumber(row.operation) : -1;
        if (at >= 0) {
            const OperationRow& op = operations.row(at);
            step.tMin = NumberEntry::shown(op.tMin);
            step.t = NumberEntry::shown(op.t);
            step.tMax = NumberEntry::shown(op.tMax);
            step.aMin = NumberEntry::shown(op.aMin);
            step.a = NumberEntry::shown(op.a);
            step.aMax = NumberEntry::shown(op.aMax);
            QStringList sockets, stations;
            for (int i = 0; i < op.toolCount(); ++i) {
                const QVariant tool = op.toolCell(i, OperationRow::ToolTool);
                const QVariant program = op.toolCell(i, OperationRow::ToolProgram);
                QString text = texts.toolText(tool);
                const QString programText = texts.programText(tool, program);
                if (!programText.isEmpty())
                    text += QStringLiteral(" / ") + programText;
                step.tools << text;
                const ToolRow values = op.toolRow(i);
                sockets << QString::number(values.socket);
                stations << QString::number(values.station);
            }
            step.socket = sockets.join(QLatin1Char('\n'));
            step.station = stations.join(QLatin1Char('\n'));
        }
        sheet.steps << step;
        stepsOfBolt[row.bolt] << row.step;
    }

    for (int bolt : boltOrder) {
        const tSST* r = model.record(bolt);
        if (!r->placed) {
            sheet.notPlaced << r->name;
            continue;
        }
        JobSheet::Marker marker{r->name, r->posX, r->posY, r->sizeDivisor, stepsOfBolt.value(bolt)};
        std::sort(marker.steps.begin(), marker.steps.end());
        sheet.markers << marker;
    }
    addProperties(sheet, model, boltNames, boltOrder);
    return sheet;
}

JobSheet readJob(TDBModule& db, const ProgramSettings& settings, int part, const QDateTime& printed)
{
    FbTransaction& transaction = db.taGraficInterface();
    const bool pending = db.databaseModified();
    JobSheet sheet;
    // Reading a job takes its stored sequence out of the transaction (the editor writes it
    // anew at save): here that is undone at once. Undo of the catalog's last command stays
    // possible, since nothing of its work is touched.
    db.history().runAsPartOfLastStep([&] {
        Savepoint reading(transaction, "JOB_SHEET");
        JobModel model(db, settings);
        tTighteningFrame frame(model, settings.CODEPAGE);
        model.setFrame(&frame);
        try {
            model.LoadJob(part);
            sheet = fromModel(model, printed);
        } catch (...) {
            model.setFrame(nullptr);
            reading.rollback();
            db.setDatabaseModified(pending);
            throw;
        }
        model.setFrame(nullptr);
        reading.rollback();
        db.setDatabaseModified(pending);
    });
    return sheet;
}

QList<int> jobsOf(FbTransaction& transaction, int entry)
{
    FbStatement node(transaction, QStringLiteral("select NODE from PART where PART = ?"));
    node.setInt(0, entry);
    node.execute();
    if (node.fetch() && !node.isNull(0) && node.integer(0) == 1)
        return {entry};

    FbStatement children(transaction, QStringLiteral("select S.PART, P.NODE from SEQPART S join PART P on P.PART = S.PART "
                                                     "where S.ROOT = ? order by S.SEQ, S.PART"));
    QList<int> jobs;
    QSet<int> seen{entry};
    // Depth first: a stack of the groups' remaining children.
    struct Child
    {
        int part;
        int node;
    };
    const auto childrenOf = [&children](int group) {
        QList<Child> list;
        children.setInt(0, group);
        children.execute();
        while (children.fetch())
            list.append({children.integer(0), children.isNull(1) ? -1 : children.integer(1)});
        children.close();
        return list;
    };
    QList<QList<Child>> stack{childrenOf(entry)};
    while (!stack.isEmpty()) {
        if (stack.last().isEmpty()) {
            stack.removeLast();
            continue;
        }
        const Child child = stack.last().takeFirst();
        if (seen.contains(child.part))
            continue;
        seen.insert(child.part);
        if (child.node == 1)
            jobs.append(child.part);
        else if (child.node == 0)
            stack.append(childrenOf(child.part));
    }
    return jobs;
}

QString entryName(FbTransaction& transaction, int part)
{
    FbStatement st(transaction, QStringLiteral("select SHORT from PART where PART = ?"));
    st.setInt(0, part);
    st.execute();
    return st.fetch() ? st.text(0).trimmed() : QString();
}

QStringList catalogPaths(FbTransaction& transaction, int part)
{
    QHash<int, QList<int>> parents;
    QHash<int, QString> names;
    {
        FbStatement st(transaction, QStringLiteral("select S.PART, S.ROOT, P.SHORT from SEQPART S "
                                                   "left join PART P on P.PART = S.ROOT order by S.ROOT"));
        st.execute();
        while (st.fetch()) {
            parents[st.integer(0)].append(st.integer(1));
            if (st.integer(1) != 0)
                names.insert(st.integer(1), st.text(2).trimmed());
        }
    }
    // Each way up to the top, a group met twice on one way (a damaged catalog) ending it.
    QStringList paths;
    struct Way
    {
        int entry;
        QStringList names;
        QSet<int> seen;
    };
    QList<Way> open{{part, {}, {part}}};
    while (!open.isEmpty() && paths.size() < 20) {
        const Way way = open.takeFirst();
        for (int parent : parents.value(way.entry)) {
            if (parent == 0) {
                paths << way.names.join(QStringLiteral(" / "));
                continue;
            }
            if (way.seen.contains(parent))
                continue;
            Way up{parent, QStringList{names.value(parent)} + way.names, way.seen};
            up.seen.insert(parent);
            open.append(up);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace JobSheetReading
