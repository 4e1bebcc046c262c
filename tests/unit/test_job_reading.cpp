// Opening a job reads the job's own rows and no table of the station whole: its time does not
// grow with the other jobs of the station. The engine's own record counts tell.
#include "JobEdits.h"
#include "JobFixture.h"

#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/OperationRow.h"
#include "sequence/SequenceStep.h"

namespace {

constexpr int largeJob = 7000;

} // namespace

class JobReading : public JobTest
{
protected:
    // Rows this connection has read by walking a table (not through an index), by table.
    QMap<QString, qint64> tableWalks()
    {
        QMap<QString, qint64> walks;
        FbTransaction& own = db->TmpTransaction();
        own.startReadOnly();
        FbStatement st(own, QStringLiteral("select trim(t.MON$TABLE_NAME), r.MON$RECORD_SEQ_READS from MON$ATTACHMENTS a "
                                           "join MON$TABLE_STATS t on t.MON$STAT_ID = a.MON$STAT_ID "
                                           "join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                           "where a.MON$ATTACHMENT_ID = current_connection"));
        st.execute();
        while (st.fetch())
            walks[st.text(0)] = st.int64(1);
        st.close();
        own.commit();
        return walks;
    }
};

TEST_F(JobReading, OpeningAJobWalksNoTableOfTheStation)
{
    openDemo();
    createLargeJob(db->taGraficInterface(), largeJob, 40);
    db->taGraficInterface().commitRetaining();
    makeModel();
    load(largeJob); // the statements of the open are prepared once
    model->CloseJob(2);

    const QMap<QString, qint64> before = tableWalks();
    load(largeJob);
    const QMap<QString, qint64> after = tableWalks();
    ASSERT_EQ(left().recordCount(), 120);
    for (const char* table : {"PART", "BOLT", "BOLTS_POSITION", "AKTION", "ABLAUF", "AKTION_01", "AKTION_02",
                              "TT_TASK_PARAMS", "TT_ACTION_PARAMS", "TT_JOB_PARAMS"}) {
        const QString name = QString::fromLatin1(table);
        EXPECT_EQ(after.value(name), before.value(name)) << table;
    }
    model->CloseJob(2);
}

// The rows the open reads in its one statement are the rows the data module's own selects of
// the job read: the task list and the operations' values (which stay open for editing), the
// sequence (steps in their order with bolt, operation, stage and description) and the tool
// rows. Every demo job and a large job with descriptions, read before the open takes the
// sequence out of the transaction.
TEST_F(JobReading, TheOneStatementReadsWhatTheJobsDataSetsRead)
{
    openDemo();
    createLargeJob(db->taGraficInterface(), largeJob, 30);
    db->taGraficInterface().commitRetaining();
    QList<int> jobs = demoJobs();
    jobs << largeJob;
    makeModel();
    for (int part : jobs) {
        SCOPED_TRACE(part);
        ASSERT_TRUE(db->OpenBolts(part));
        const QVector<QVector<QVariant>> bolts = db->qryBolts().heldRows();
        const QStringList boltColumns = db->qryBolts().columnNames();
        ASSERT_TRUE(db->OpenTargetValues(part));
        const QVector<QVector<QVariant>> targets = db->qrySollWerte().heldRows();
        const QStringList targetColumns = db->qrySollWerte().columnNames();
        RowSet& sequence = db->qryOperations();
        sequence.setParam(QStringLiteral("PART"), part);
        sequence.setFetchAll(true);
        sequence.reopen();
        QStringList steps;
        for (int row = 0; row < sequence.rowCount(); ++row) {
            const auto cell = [&](const char* column) { return sequence.valueAt(row, QLatin1String(column)); };
            steps << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(cell("ABLAUF").toInt())
                         .arg(cell("BOLT").toInt())
                         .arg(cell("VAR1").toInt())
                         .arg(cell("STEP").toInt())
                         .arg(QString::fromLatin1(cell("DESC").toByteArray().toHex()));
        }
        sequence.close();
        RowSet& tools = db->qryToolPrg();
        tools.setParam(QStringLiteral("PART"), part);
        tools.reopen();
        QStringList toolRows;
        for (int row = 0; row < tools.rowCount(); ++row)
            toolRows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(tools.valueAt(row, QStringLiteral("VAR2")).toString(),
                                 tools.valueAt(row, QStringLiteral("SEQ")).toString(),
                                 tools.valueAt(row, QStringLiteral("TOOL")).toString(),
                                 tools.valueAt(row, QStringLiteral("PROGRAM")).toString(),
                                 tools.valueAt(row, QStringLiteral("BIT")).toString(),
                                 tools.valueAt(row, QStringLiteral("STATION")).toString());
        tools.close();

        load(part);
        EXPECT_EQ(db->qryBolts().columnNames(), boltColumns);
        EXPECT_EQ(db->qryBolts().heldRows(), bolts);
        EXPECT_EQ(db->qrySollWerte().columnNames(), targetColumns);
        EXPECT_EQ(db->qrySollWerte().heldRows(), targets);
        QStringList loadedSteps;
        for (const SequenceStep& step : left().records())
            loadedSteps << QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(step.step)
                               .arg(step.bolt)
                               .arg(step.operation)
                               .arg(step.stage)
                               .arg(QString::fromLatin1(step.description.toHex()));
        EXPECT_EQ(loadedSteps, steps);
        QStringList loadedTools;
        OperationList& operations = model->operations();
        for (int at = 0; at < operations.count(); ++at) {
            OperationRow& op = operations.row(at);
            for (int t = 0; t < op.toolCount(); ++t)
                loadedTools << QStringLiteral("%1 %2 %3 %4 %5 %6")
                                   .arg(QString::number(op.number), op.toolCell(t, OperationRow::ToolSeq).toString(),
                                        op.toolCell(t, OperationRow::ToolTool).toString(),
                                        op.toolCell(t, OperationRow::ToolProgram).toString(),
                                        op.toolCell(t, OperationRow::ToolSocket).toString(),
                                        op.toolCell(t, OperationRow::ToolStation).toString());
        }
        toolRows.sort();
        QStringList expectedTools;
        for (const QString& row : std::as_const(toolRows))
            if (operations.rowOfNumber(row.section(QLatin1Char(' '), 0, 0).toInt()) >= 0)
                expectedTools << row;
        loadedTools.sort();
        EXPECT_EQ(loadedTools, expectedTools);
        model->CloseJob(2);
    }
}
