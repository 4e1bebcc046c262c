#include "Job200.h"

#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QVariantList>

namespace {

void run(FbTransaction& tr, const QString& sql, const QVariantList& params)
{
    FbStatement st(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        st.setValue(i, params.at(i));
    st.execute();
}

} // namespace

void Job200::create(FbTransaction& tr) const
{
    run(tr, QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (?, 'job200', '', 1, 0, 1)"),
        {part});
    run(tr, QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (?, 0, ?, 0)"), {part, catalogSeq});
    FbStatement operation(tr, QStringLiteral("insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                                             "values (?, 25, 23, 27, 45, 30, 60, 0, ?)"));
    FbStatement toolRow(tr, QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) "
                                           "values (?, ?, ?, ?, 0, 0)"));
    for (int op = 0; op < operations; ++op) {
        const int var1 = firstOperation + op;
        operation.setInt(0, var1);
        operation.setText(1, QStringLiteral("Operation %1").arg(op + 1));
        operation.execute();
        for (int seq = 1; seq <= 2; ++seq) {
            toolRow.setInt(0, var1);
            toolRow.setInt(1, seq);
            toolRow.setInt(2, op + 1);
            toolRow.setInt(3, seq);
            toolRow.execute();
        }
    }
    FbStatement bolt(tr, QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (?, ?, ?, ?, 0)"));
    FbStatement marker(tr, QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (?, ?, ?, 25)"));
    FbStatement task(tr, QStringLiteral("insert into TT_TASK_PARAMS (TASK, NAME, VAL) values (?, 'schraube', ?)"));
    FbStatement action(tr, QStringLiteral("insert into TT_ACTION_PARAMS (TASK, STEP, NAME, VAL) values (?, 0, 'hinweis', ?)"));
    FbStatement aktion(tr, QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) "
                                          "values (gen_id(GEN_AKTION_ID, 1), ?, ?, ?, ?, ?) returning AKTION"));
    FbStatement step(tr, QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (?, ?)"));
    for (int stage = -1; stage <= 1; ++stage) {
        for (int b = 0; b < bolts; ++b) {
            const int id = firstBolt + b;
            if (stage == -1) {
                bolt.setInt(0, id);
                bolt.setText(1, QStringLiteral("S%1").arg(b + 1));
                bolt.setInt(2, part);
                bolt.setInt(3, b + 1);
                bolt.execute();
                marker.setInt(0, id);
                marker.setDouble(1, 0.05 + 0.9 * (b % 20) / 19.0);
                marker.setDouble(2, 0.05 + 0.9 * (b / 20) / 9.0);
                marker.execute();
                task.setInt(0, id);
                task.setText(1, QStringLiteral("M8x%1").arg(20 + b % 5 * 5));
                task.execute();
                action.setInt(0, id);
                action.setText(1, QStringLiteral("Hinweis %1").arg(b + 1));
                action.execute();
            }
            const int op = stage == -1 ? b % 7 : stage == 0 ? 7 + b % 7 : 14 + b % 6;
            aktion.setInt(0, id);
            aktion.setText(1, QStringLiteral("S%1 stage").arg(b + 1));
            aktion.setInt(2, stage);
            aktion.setInt(3, firstOperation + op);
            aktion.setInt(4, firstOperation + op);
            aktion.execute();
            const int aktionId = aktion.fetch() ? aktion.integer(0) : 0;
            step.setInt(0, (stage + 1) * bolts + b + 1);
            step.setInt(1, aktionId);
            step.execute();
        }
    }
    run(tr, QStringLiteral("insert into TT_JOB_PARAMS (JOB, NAME, VAL) values (?, 'taktzeit', '60')"), {part});
}
