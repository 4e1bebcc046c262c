// Stored rows a job shares with other jobs. An operation (its AKTION_01 row and its tool
// rows) belongs to every job whose actions name it, by VAR1 or by VAR2; an action whose
// VAR2 differs from its VAR1 takes its tools from the tool rows of that other number.
// Reading and saving a job keep what other jobs use: such tool rows are not deleted when
// the job is read, an operation another job uses is never deleted, and an action keeps
// the VAR2 it was stored with as long as its step keeps its operation.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "station/txQuery.h"

#include <QSet>

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

void JobModel::readSharing(int part)
{
    m_sharedOperations.clear();
    m_storedVar2.clear();
    m_sharingNotes.clear();

    struct Action
    {
        int bolt, stage, var1, var2;
        QString name;
    };
    QList<Action> actions;
    QSet<int> numbers;
    for (txQuery q(QString::asprintf("select A.BOLT, A.STEP, A.VAR1, A.VAR2, A.NAME from AKTION A join BOLT B "
                                     "on B.BOLT = A.BOLT where B.PART = %d order by A.AKTION",
                                     part));
         !q.eof(); q.next()) {
        const Action a{q.integer(0), q.integer(1), q.integer(2), q.integer(3), q.text(4).trimmed()};
        actions.append(a);
        for (int number : {a.var1, a.var2}) {
            if (number != 0)
                numbers.insert(number);
        }
    }

    // The jobs, other than this one, whose actions name each number.
    QHash<int, QStringList> users;
    for (int number : std::as_const(numbers)) {
        QStringList jobs;
        for (txQuery q(QString::asprintf("select distinct P.SHORT, B.PART from AKTION A left join BOLT B on B.BOLT = A.BOLT "
                                         "left join PART P on P.PART = B.PART where (A.VAR1 = %d or A.VAR2 = %d) "
                                         "and (B.PART is null or B.PART <> %d)",
                                         number, number, part));
             !q.eof(); q.next()) {
            jobs << (q.isNull(0) ? _("actions without a job") : quoted(q.text(0).trimmed()));
        }
        if (jobs.isEmpty())
            continue;
        jobs.sort();
        users.insert(number, jobs);
        m_sharedOperations.insert(number);
    }

    const auto operationName = [](int number) {
        txQuery q(QString::asprintf("select NAME from AKTION_01 where VAR1 = %d", number));
        return q.eof() ? QString::number(number) : quoted(q.text(0).trimmed());
    };
    QSet<int> told;
    for (const Action& a : std::as_const(actions)) {
        if (a.var1 != a.var2)
            m_storedVar2[{a.bolt, a.stage, a.var1}] = a.var2;
        if (users.contains(a.var1) && !told.contains(a.var1)) {
            told.insert(a.var1);
            m_sharingNotes << _("Operation %1 is also used by %2.")
                                  .arg(operationName(a.var1), users.value(a.var1).join(QStringLiteral(", ")));
        }
        if (a.var1 != a.var2 && users.contains(a.var2)) {
            m_sharingNotes << _("%1 takes its tools from operation %2, which is also used by %3.")
                                  .arg(quoted(a.name), operationName(a.var2), users.value(a.var2).join(QStringLiteral(", ")));
        }
    }
}

bool JobModel::isSharedOperation(int number) const
{
    return m_sharedOperations.contains(number);
}

int JobModel::storedVar2(int bolt, int stage, int operation) const
{
    const auto found = m_storedVar2.find({bolt, stage, operation});
    return found == m_storedVar2.end() ? operation : found->second;
}

void JobModel::deleteOwnToolRows()
{
    QSet<int> own;
    for (int at = 0; at < m_operations.count(); ++at)
        own.insert(m_operations.row(at).number);
    for (int number : std::as_const(m_droppedOperations))
        own.insert(number);
    for (int number : std::as_const(own)) {
        if (number != 0 && !isSharedOperation(number))
            txQuery(QString::asprintf("delete from AKTION_02 where VAR2 = %d", number));
    }
}

QString JobModel::loadNotice() const
{
    QStringList parts;
    if (!m_sharingNotes.isEmpty())
        parts << _("Stored rows of this job are shared with other jobs. They are kept; what you change in them "
                   "applies to those jobs too:")
                     + QLatin1Char('\n') + m_sharingNotes.join(QLatin1Char('\n'));
    if (!m_markerNotes.isEmpty())
        parts << _("These tasks have stored marker values that cannot be drawn as they are. Their markers are drawn "
                   "inside the picture at a usable size; the stored values stay until you move or resize the marker:")
                     + QLatin1Char('\n') + m_markerNotes.join(QLatin1Char('\n'));
    return parts.join(QStringLiteral("\n\n"));
}
