/*
 * Three helpers that build and change job data for save tests. editJob applies one fixed set of
 * edits through the JobModel and its tTighteningFrame, and `index` makes the names and values of
 * different calls differ. editSaveAndClose runs editJob, saves, turns a JobError into text and
 * then always closes. createLargeJob bypasses the model and writes a whole job with raw inserts
 * into the given transaction.
 */
#pragma once

#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "jobeditor/JobError.h"
#include "jobeditor/JobModel.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <QPointF>
#include <QString>

// The same edits on a loaded job, for comparing saves: a renamed and moved bolt, changed
// and removed properties, a changed target, a job property, one step fewer and a new bolt
// with its step.
inline void editJob(JobModel& model, tTighteningFrame& frame, int index)
{
    // Only the first two markers, in the map's order, are touched: with no bolt none of these
    // edits happen, and with one bolt only the first is edited.
    const auto& markers = model.boltMarkers();
    auto it = markers.begin();
    if (it != markers.end()) {
        tSST& first = *it->second;
        first.name = QStringLiteral("E%1").arg(index);
        model.MoveMarker(first, QPointF(0.25, 0.75));
        first.taskProperties[QStringLiteral("schraube")] = QStringLiteral("M10 '%1'").arg(index);
        // The texts hold single and double quotes and a semicolon, characters that any quoting or
        // splitting of values would alter.
        first.actionProperties[0][QStringLiteral("hinweis")] = QStringLiteral("neu; \"%1\"").arg(index);
        // The second marker, if there is one, loses all of its task properties.
        if (++it != markers.end())
            it->second->taskProperties.clear();
    }
    if (model.operations().count() > 0) {
        OperationRow& op = model.operations().row(0);
        // The target is set to its upper limit.
        op.t = op.tMax;
        op.name = QStringLiteral("Op %1").arg(index);
    }
    PropertyList& job = model.jobProperties();
    // For index 2 the job property taktzeit becomes "42".
    job.enter(job.rowOf(QStringLiteral("taktzeit")), QString::number(40 + index));
    tStaffel& left = frame.left();
    // The last pre-torque or check-torque step goes.
    for (int record = left.recordCount() - 1; record >= 0; --record) {
        if (left.record(record).stage != 0) {
            left.remove(record);
            break;
        }
    }
    // AddBoltAt may give null, and the new bolt gets a step only when an operation exists; it then
    // uses row 0's number.
    if (tSST* added = model.AddBoltAt(QPointF(0.5, 0.5)); added && model.operations().count() > 0)
        model.SetStageOperation(0, added->bolt, model.operations().row(0).number);
}

// editJob, then the job saved and closed (committing); answers "saved" or why it was refused.
inline QString editSaveAndClose(JobModel& model, tTighteningFrame& frame, int index)
{
    editJob(model, frame, index);
    QString outcome = QStringLiteral("saved");
    try {
        model.SaveJob();
    } catch (const JobError& error) {
        outcome = QStringLiteral("refused: ") + error.text();
    }
    // Reached on both paths, so a refused save still closes the job.
    model.CloseJob(1);
    return outcome;
}

// A job of `bolts` bolts with pre-torque, final-torque and check-torque steps, six operations
// with two tool rows each, a task and an action property on every bolt and a job property.
inline void createLargeJob(FbTransaction& tr, int part, int bolts)
{
    // Each call prepares a fresh statement and binds the list's values by position.
    const auto run = [&tr](const QString& sql, const QVariantList& params) {
        FbStatement st(tr, sql);
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
    };
    // The six operations take the ids 9101 to 9106.
    constexpr int firstOperation = 9101;
    run(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (?, ?, '', 1, 0, 1)"),
        {part, QStringLiteral("large%1").arg(part)});
    run(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (?, 0, 999, 0)"), {part});
    for (int op = 0; op < 6; ++op) {
        run(QStringLiteral("insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                           "values (?, 25.5, 23, 27.25, 45, 30, 60, 0, ?)"),
            {firstOperation + op, QStringLiteral("Large op %1").arg(op + 1)});
        // Each operation gets two tool rows with SEQ and TOOL 1 and 2, and PROGRAM set to the
        // operation's number from 1.
        for (int seq = 1; seq <= 2; ++seq)
            run(QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) values (?, ?, ?, ?, 0, 0)"),
                {firstOperation + op, seq, op + 1, seq});
    }
    // Both statements are prepared once and reused for every stage and bolt, with only their
    // parameters changing.
    FbStatement aktion(tr, QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2, DESC) "
                                          "values (gen_id(GEN_AKTION_ID, 1), ?, ?, ?, ?, ?, ?) returning AKTION"));
    FbStatement step(tr, QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (?, ?)"));
    // Stage runs in the outer loop, so all stage -1 steps come first; the bolts' own rows are
    // written in that first pass.
    for (int stage = -1; stage <= 1; ++stage) {
        for (int b = 0; b < bolts; ++b) {
            // For part 7, b = 0 gives bolt 7001.
            const int bolt = part * 1000 + b + 1;
            if (stage == -1) {
                run(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (?, ?, ?, ?, 0)"),
                    {bolt, QStringLiteral("S%1").arg(b + 1), part, b + 1});
                run(QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (?, ?, ?, 25)"),
                    {bolt, 0.05 + 0.9 * (b % 10) / 9.0, 0.05 + 0.9 * (b / 10) / 9.0});
                run(QStringLiteral("insert into TT_TASK_PARAMS (TASK, NAME, VAL) values (?, 'schraube', ?)"),
                    {bolt, QStringLiteral("M8x%1").arg(20 + b % 5 * 5)});
                run(QStringLiteral("insert into TT_ACTION_PARAMS (TASK, STEP, NAME, VAL) values (?, 0, 'hinweis', ?)"),
                    {bolt, QStringLiteral("Hinweis %1").arg(b + 1)});
            }
            // Stage -1 uses 9101/9102, stage 0 9103/9104 and stage 1 9105/9106, alternating by
            // bolt parity; stage 1 with b = 3 gives 9106.
            const int op = firstOperation + (stage + 1) * 2 + b % 2;
            aktion.setInt(0, bolt);
            aktion.setText(1, QStringLiteral("S%1 stage").arg(b + 1));
            aktion.setInt(2, stage);
            aktion.setInt(3, op);
            aktion.setInt(4, op);
            // Every third bolt gets a byte-array description with non-ASCII bytes; the others get
            // NULL.
            if (b % 3 == 0)
                aktion.setValue(5, QByteArray("\xEF\xBB\xBFnote \xC3\xA4 ") + QByteArray::number(b));
            else
                aktion.setNull(5);
            aktion.execute();
            // The generated id comes back through the RETURNING row; 0 is used when no row is
            // fetched.
            const int id = aktion.fetch() ? aktion.integer(0) : 0;
            // The step numbers run from 1 to 3 * bolts in stage-then-bolt order; with 4 bolts,
            // stage 0 and b = 2 give step 7.
            step.setInt(0, (stage + 1) * bolts + b + 1);
            step.setInt(1, id);
            step.execute();
        }
    }
    run(QStringLiteral("insert into TT_JOB_PARAMS (JOB, NAME, VAL) values (?, 'taktzeit', '60')"), {part});
}
