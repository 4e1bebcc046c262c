/*
 * Turns the demo catalog's job pictures into tightening jobs in the database. A fixed table maps
 * each picture name to a screw and up to three operations (pre, final, check). writeDemoJob looks
 * the plan up and inserts one task per hole, with its marker and screw property. Then, for each
 * stage, it writes one operation with its tool rows through writeOperation, and one action per
 * task in the order crossOrder gives. BOLT, AKTION_01 and AKTION keys are drawn from generators,
 * and every row goes into the caller's transaction.
 */
#include "DemoJobs.h"

#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <map>

namespace {

// Tool channels of demo_content.sql.
enum Tool { NoTool = 0, Gwk1 = 1, Gwk2 = 2, EcSpin1 = 3, EcSpin2 = 4, Nutrunner5 = 5, Wrench = 6, Loosener = 7 };

// One operation: its name, torque (Nm) and angle (degrees) targets with limits, the check
// flag, the tightening tool with its program (a GWK.PROGRAM for GWK tools, a plain program
// number for ERGOSPIN and MODBUS tools, 0 for manual tools), the rework tool, and the
// socket of the socket tray both take (0: the tray is not used).
struct Operation {
    // A null name marks an unused stage; writeDemoJob skips any stage whose operation has none.
    const char* name = nullptr;
    double t = 0, tMin = 0, tMax = 0;
    double a = 0, aMin = 0, aMax = 0;
    int check = 0;
    // Tool numbers are the channels of the Tool enum; a reworkTool of NoTool means no second tool
    // row is written.
    int tool = NoTool, program = 0;
    int reworkTool = NoTool, reworkProgram = 0;
    // Written as BIT on every tool row of the operation, both SEQ 1 and SEQ 2.
    int socket = 0;
};

// What a job does at each stage; an operation without name leaves the stage out.
struct JobPlan {
    const char* screw;
    Operation pre;
    Operation final;
    Operation check;
};

// All fields default, so its name is null and it stands for a stage the job leaves out.
const Operation none{};
// GWK programs of tool 1: 1 M8 pre, 2 M8 final, 3 M10 final, 4 loosen; tool 2: 5 pre 30 Nm,
// 6 M12 final, 7 M14 final, 8 loosen.
const Operation m6FinalEc{"M6 Endanzug", 10, 9, 11, 30, 15, 45, 0, EcSpin2, 5, Loosener, 0};
// Only the three M8 operations of the gearbox housing give a 13th initializer: pre and final take
// socket 1, the check takes socket 2, and all other operations keep socket 0.
const Operation m8Pre{"M8 Vorzug", 10, 9, 11, 0, 0, 360, 0, Gwk1, 1, NoTool, 0, 1};
const Operation m8Final{"M8 Endanzug", 25, 23, 27, 45, 30, 60, 0, Gwk1, 2, Gwk1, 4, 1};
const Operation m8FinalEc{"M8 Endanzug", 25, 23, 27, 30, 15, 45, 0, EcSpin1, 12, Loosener, 0};
// Check operations carry check flag 1, are done with the manual Wrench at program 0, have no
// rework tool and allow 0 to 10 degrees.
const Operation m8Check{"M8 Nachzug", 25, 24, 28, 0, 0, 10, 1, Wrench, 0, NoTool, 0, 2};
const Operation m10Final{"M10 Endanzug", 48, 44, 52, 40, 25, 60, 0, Gwk1, 3, Gwk1, 4};
// Same limits as m10Final, but run as program 3 on channel 5 with the Loosener as rework tool at
// program 0.
const Operation m10FinalBus{"M10 Endanzug", 48, 44, 52, 40, 25, 60, 0, Nutrunner5, 3, Loosener, 0};
const Operation m10Check{"M10 Nachzug", 48, 46, 53, 0, 0, 10, 1, Wrench, 0, NoTool, 0};
const Operation m12Pre{"M12 Vorzug", 30, 27, 33, 0, 0, 360, 0, Gwk2, 5, NoTool, 0};
const Operation m12Final{"M12 Endanzug", 80, 74, 86, 50, 35, 70, 0, Gwk2, 6, Gwk2, 8};
const Operation m12Check{"M12 Nachzug", 80, 78, 88, 0, 0, 10, 1, Wrench, 0, NoTool, 0};
const Operation m14Pre{"M14 Vorzug", 30, 27, 33, 0, 0, 360, 0, Gwk2, 5, NoTool, 0};
const Operation m14Final{"M14 Endanzug", 130, 120, 140, 60, 45, 90, 0, Gwk2, 7, Gwk2, 8};
const Operation m14Check{"M14 Nachzug", 130, 127, 143, 0, 0, 10, 1, Wrench, 0, NoTool, 0};

// The function-local static is built on the first call and shared afterwards; it is keyed by the
// picture name as stored in PART.NAME.
const std::map<QString, JobPlan>& plans()
{
    static const std::map<QString, JobPlan> table = {
        {QStringLiteral("radnabe_va"), {"Radmutter M14x1,5", m14Pre, m14Final, m14Check}},
        {QStringLiteral("radnabe_ha"), {"Radmutter M14x1,5", m14Pre, m14Final, none}},
        {QStringLiteral("halter_links"), {"M8x25 8.8 verzinkt", none, m8FinalEc, none}},
        {QStringLiteral("halter_rechts"), {"M8x25 8.8 verzinkt", none, m8FinalEc, none}},
        {QStringLiteral("lagerbock"), {"M12x40 10.9", m12Pre, m12Final, m12Check}},
        {QStringLiteral("getriebegehaeuse"), {"M8x30 10.9 mit Scheibe", m8Pre, m8Final, m8Check}},
        {QStringLiteral("getriebedeckel"), {"M6x16 8.8 Flansch", none, m6FinalEc, none}},
        {QStringLiteral("motorhalter"), {"M10x35 8.8", none, m10FinalBus, none}},
        {QStringLiteral("flansch_dn50"), {"M12x50 8.8 Sechskant", m12Pre, m12Final, none}},
        {QStringLiteral("pumpenflansch"), {"M10x40 A2-70", none, m10Final, m10Check}},
        {QStringLiteral("flansch_dn80"), {"M12x55 8.8 Sechskant", m12Pre, m12Final, m12Check}},
        {QStringLiteral("abdeckplatte"), {"M6x12 Linsenkopf", none, m6FinalEc, none}},
    };
    return table;
}

// Maps the STEP value written into AKTION to the text of the action name: -1 pre, 0 final, and any
// higher value check.
const char* stageName(int step)
{
    return step < 0 ? "pre-torque" : step == 0 ? "final torque" : "check torque";
}

// gen_id(..., 1) advances the generator and returns the new value, so each call yields a fresh key
// within the transaction; the generator name is spliced into the SQL text rather than bound.
int nextId(FbTransaction& tr, const char* generator)
{
    FbStatement st(tr, QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(generator)));
    st.execute();
    st.fetch();
    return st.integer(0);
}

// Stores the operation with its tool rows; returns its VAR1.
int writeOperation(FbTransaction& tr, const Operation& op)
{
    // The new key becomes both the AKTION_01 row key and VAR2 of its tool rows, which is how the
    // tool rows find their operation.
    const int var1 = nextId(tr, "GEN_AKTION_01_ID");
    FbStatement target(tr, QStringLiteral("insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, "
                                          "VORSCHRIFT, NAME) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    target.setInt(0, var1);
    // Parameters 1 to 6 take torque target, min and max, then angle target, min and max, in that
    // order.
    const double values[] = {op.t, op.tMin, op.tMax, op.a, op.aMin, op.aMax};
    for (int i = 0; i < 6; ++i)
        target.setDouble(1 + i, values[i]);
    target.setInt(7, op.check);
    target.setText(8, QString::fromUtf8(op.name));
    target.execute();

    // One prepared insert is reused for both rows by rebinding every parameter before each
    // execute.
    FbStatement tools(tr, QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) values (?, ?, ?, ?, ?)"));
    const auto toolRow = [&](int tool, int program, int seq) {
        tools.setInt(0, var1);
        tools.setInt(1, tool);
        tools.setInt(2, program);
        tools.setInt(3, seq);
        tools.setInt(4, op.socket);
        tools.execute();
    };
    toolRow(op.tool, op.program, 1);
    // The rework row is added only when a rework tool is set, so a pre or check operation has just
    // its SEQ 1 row.
    if (op.reworkTool != NoTool)
        toolRow(op.reworkTool, op.reworkProgram, 2);
    return var1;
}

} // namespace

// Tracing the cases: n=5 gives 0,2,4,1,3; n=4 gives 0,2,1,3; n=8 gives 0,4,2,6,1,5,3,7. n of 0 or
// less yields an empty list.
QList<int> crossOrder(int n)
{
    QList<int> order;
    if (n <= 2) {
        for (int i = 0; i < n; ++i)
            order << i;
        return order;
    }
    // For odd n=2k+1 the step k shares no factor with n, so i*k mod n visits each index exactly
    // once.
    if (n % 2 == 1) { // a star: every step jumps almost half way round
        const int step = n / 2;
        for (int i = 0; i < n; ++i)
            order << (i * step) % n;
        return order;
    }
    // Even n pairs each bolt with the one half way round, ordering the pairs by the cross order of
    // the first half; n=6 uses crossOrder(3)=0,1,2 and gives 0,3,1,4,2,5.
    const int half = n / 2;
    for (int i : crossOrder(half))
        order << i << i + half;
    return order;
}

int writeDemoJob(FbTransaction& tr, int part, const QString& picture, const QList<QPointF>& holes)
{
    // A picture with no plan writes no rows at all and reports 0 tasks.
    const auto found = plans().find(picture);
    if (found == plans().end())
        return 0;
    const JobPlan& plan = found->second;

    // The gearbox housing is tightened with a position encoder: every bolt its own sensor.
    const bool sensors = picture == QLatin1String("getriebegehaeuse");
    // POS_CTRL is the bolt's 1-based number when sensors is set, otherwise 0.
    FbStatement bolt(tr, QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (?, ?, ?, ?, ?)"));
    // RATIO is always 20, and POS_X/POS_Y take the hole as given, which the caller passes as
    // fractions of the picture.
    FbStatement marker(tr, QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (?, ?, ?, 20)"));
    FbStatement taskProperty(tr, QStringLiteral("insert into TT_TASK_PARAMS (TASK, NAME, VAL) values (?, 'schraube', ?)"));
    QList<int> bolts;
    // Task keys are kept in hole order in bolts, so index i of crossOrder addresses the hole i and
    // the name S<i+1>.
    for (int i = 0; i < holes.size(); ++i) {
        const int id = nextId(tr, "GEN_BOLT_ID");
        bolt.setInt(0, id);
        bolt.setText(1, QStringLiteral("S%1").arg(i + 1));
        bolt.setInt(2, part);
        bolt.setInt(3, i + 1);
        bolt.setInt(4, sensors ? i + 1 : 0);
        bolt.execute();
        marker.setInt(0, id);
        marker.setDouble(1, holes[i].x());
        marker.setDouble(2, holes[i].y());
        marker.execute();
        taskProperty.setInt(0, id);
        taskProperty.setText(1, QString::fromUtf8(plan.screw));
        taskProperty.execute();
        bolts << id;
    }

    FbStatement action(tr, QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (?, ?, ?, ?, ?, ?)"));
    FbStatement sequence(tr, QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (?, ?)"));
    FbStatement actionProperty(tr, QStringLiteral("insert into TT_ACTION_PARAMS (TASK, STEP, NAME, VAL) values (?, ?, 'hinweis', ?)"));
    // One order is shared by every stage, so pre, final and check all visit the bolts crosswise in
    // the same sequence.
    const QList<int> order = crossOrder(int(bolts.size()));
    int stepNumber = 0;
    // Stages run pre, final, check, so every action of one stage is numbered before any of the
    // next.
    const std::pair<int, const Operation*> stages[] = {{-1, &plan.pre}, {0, &plan.final}, {1, &plan.check}};
    for (const auto& [step, op] : stages) {
        if (!op->name)
            continue;
        // One operation row serves every action of the stage; the tasks share its limits and
        // tools.
        const int var1 = writeOperation(tr, *op);
        for (int index : order) {
            const int id = nextId(tr, "GEN_AKTION_ID");
            action.setInt(0, id);
            action.setInt(1, bolts[index]);
            action.setText(2, QStringLiteral("S%1 %2").arg(index + 1).arg(QLatin1String(stageName(step))));
            action.setInt(3, step);
            // VAR1 and VAR2 both point to the stage's operation, whose AKTION_01 row and AKTION_02
            // tool rows share that key.
            action.setInt(4, var1);
            action.setInt(5, var1);
            action.execute();
            // stepNumber is not reset between stages; with 4 bolts and all three stages the ABLAUF
            // entries run 1..12.
            sequence.setInt(0, ++stepNumber);
            sequence.setInt(1, id);
            sequence.execute();
            // Only check actions get the hint property, keyed by the task and STEP 1.
            if (step == 1) {
                actionProperty.setInt(0, bolts[index]);
                actionProperty.setInt(1, step);
                actionProperty.setText(2, QStringLiteral("Nachzug mit Drehmomentschlüssel, Wert notieren"));
                actionProperty.execute();
            }
        }
    }
    // The count includes bolts of a job whose every stage was skipped, since tasks are written
    // before the stages.
    return int(bolts.size());
}
