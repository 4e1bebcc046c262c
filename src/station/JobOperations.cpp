// What the job editor reads and writes: tasks' markers, actions, sequence entries, tool
// assignments and task and action properties.
#include "station/TDBModule.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "station/txQuery.h"

namespace {

// Empty values and the text "(null)" are never stored.
bool storable(const QString& value)
{
    // Both save methods use this test, so a property whose value is empty or "(null)" is dropped
    // from the stored set.
    return !value.isEmpty() && value != QLatin1String("(null)");
}

} // namespace

bool TDBModule::LoadTaskProperties(int bolt, PropertyMap& properties)
{
    try {
        // Column 1 holds the name and column 2 the value, both trimmed before they are put in the
        // map.
        for (txQuery q(QString::asprintf("select * from TT_TASK_PARAMS where TASK = %d", bolt)); !q.eof(); q.next())
            properties[q.text(1).trimmed()] = q.text(2).trimmed();
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

bool TDBModule::LoadActionProperties(int bolt, StepPropertyMap& properties)
{
    try {
        // Column 1 is the step, 2 the name and 3 the value, so the map is keyed by step first and
        // then by name.
        for (txQuery q(QString::asprintf("select * from TT_ACTION_PARAMS where TASK = %d", bolt)); !q.eof(); q.next())
            properties[q.integer(1)][q.text(2).trimmed()] = q.text(3).trimmed();
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

bool TDBModule::SaveTaskProperties(int bolt, const PropertyMap& properties)
{
    try {
        // Deleting all of the task's rows first makes the map the whole new content: a name left
        // out of it, or one with an unstorable value, is gone after the save.
        txQuery(QString::asprintf("delete from TT_TASK_PARAMS where TASK = %d", bolt));
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            if (storable(it.value()))
                txQuery(QString::asprintf("insert into TT_TASK_PARAMS values(%d, ?, ?)", bolt), {it.key(), it.value()});
        }
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

bool TDBModule::SaveActionProperties(int bolt, const StepPropertyMap& properties)
{
    try {
        // Same replace-all as SaveTaskProperties, done over the map of every step.
        txQuery(QString::asprintf("delete from TT_ACTION_PARAMS where TASK = %d", bolt));
        for (auto step = properties.cbegin(); step != properties.cend(); ++step) {
            for (auto it = step.value().cbegin(); it != step.value().cend(); ++it) {
                if (storable(it.value()))
                    txQuery(QString::asprintf("insert into TT_ACTION_PARAMS values(%d, %d, ?, ?)", bolt, step.key()),
                            {it.key(), it.value()});
            }
        }
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

// The sequence entries and tool assignments are found through the job's actions: delete
// them before DeleteActions.
bool TDBModule::DeleteSequence(int part)
{
    // The subquery finds the entries through the AKTION rows of the job's bolts, so it finds
    // nothing once DeleteActions has run.
    return runPreparedShowingErrors(QStringLiteral("delete from Ablauf where Aktion in (select AKTION  from AKTION a, BOLT b "
                                                   "where b.PART = ? and a.BOLT = b.BOLT)"),
                                    part);
}

bool TDBModule::AddSequenceEntry(int aktion, int step)
{
    // The step is written into ABLAUF and the action into AKTION.
    return runShowingErrors(QString::asprintf("insert into Ablauf  (ABLAUF, AKTION) values (%d, %d)", step, aktion));
}

bool TDBModule::DeleteToolAssignments(int part)
{
    // Matches tool rows by the VAR2 of the job's actions, so like DeleteSequence it needs those
    // actions still present.
    return runShowingErrors(QString::asprintf("delete from AKTION_02 where VAR2 in "
                                              "(select Var2 from AKTION a, BOLT b where b.PART = %d and a.BOLT = b.BOLT)",
                                              part));
}

bool TDBModule::DeleteActions(int part)
{
    return runPreparedShowingErrors(QStringLiteral("delete from AKTION where BOLT in (select BOLT from BOLT where PART = ?)"),
                                    part);
}

// Binds the single integer to parameter 0 of the statement that prepared() gives for this text. It
// marks the database modified only after the statement ran; an FbError is shown and answered with
// false.
bool TDBModule::runPreparedShowingErrors(const QString& statement, int value)
{
    try {
        FbStatement& st = prepared(statement);
        st.setInt(0, value);
        st.execute();
        setDatabaseModified(true);
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

bool TDBModule::InsertToolAssignment(int var2, int tool, int program, int seq, int bit, int station)
{
    return runShowingErrors(QString::asprintf("insert into AKTION_02 (VAR2,Tool,Program,Seq,Bit,Station) values (%d,%d,%d,%d,%d,%d)",
                                              var2, tool, program, seq, bit, station));
}

// The procedure's first output is taken as the new action's number, and 0 means no row or a
// failure that was shown. A null description is bound as SQL NULL, while an empty but non-null one
// is bound as its bytes.
int TDBModule::AddAction(int bolt, int var1, int var2, int step, const QString& name, const QByteArray& description)
{
    try {
        FbStatement st(taGraficInterface(), QStringLiteral("execute procedure ADD_AKTION ?, ?, ?, ?, ?, ?"));
        st.setInt(0, bolt);
        st.setInt(1, var1);
        st.setInt(2, var2);
        st.setInt(3, step);
        st.setText(4, name);
        st.setValue(5, description.isNull() ? QVariant() : QVariant(description));
        st.execute();
        const int aktion = st.fetch() ? st.integer(0) : 0;
        setDatabaseModified(true);
        return aktion;
    } catch (const FbError& error) {
        showError(error.text());
        return 0;
    }
}

bool TDBModule::UpdateBoltPosition(int bolt, double x, double y, int ratio)
{
    // The coordinates go in as bound parameters, while the integer ratio and bolt are formatted
    // into the text.
    return runShowingErrors(QString::asprintf("update BOLTS_POSITION set POS_X = ?,   POS_Y = ?, RATIO = %d  where BOLT = %d",
                                              ratio, bolt),
                            {x, y});
}

// Unlike runPreparedShowingErrors, it does not call setDatabaseModified itself.
bool TDBModule::runShowingErrors(const QString& statement, const QVariantList& params)
{
    try {
        txQuery(statement, params);
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}
