// Stored rows a job shares with other jobs. An operation (its AKTION_01 row and its tool
// rows) belongs to every job whose actions name it, by VAR1 or by VAR2; an action whose
// VAR2 differs from its VAR1 takes its tools from the tool rows of that other number.
// Reading and saving a job keep what other jobs use: such tool rows are not deleted when
// the job is read, an operation another job uses is never deleted, and an action keeps
// the VAR2 it was stored with as long as its step keeps its operation.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "firebird/FbStatement.h"
#include "station/TDBModule.h"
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
    {
        FbStatement& q = m_db.prepared(QStringLiteral("select A.BOLT, A.STEP, A.VAR1, A.VAR2, A.NAME from AKTION A join BOLT B "
                                                      "on B.BOLT = A.BOLT where B.PART = ? order by A.AKTION"));
        q.setInt(0, part);
        q.execute();
        while (q.fetch())
            actions.append({q.integer(0), q.integer(1), q.integer(2), q.integer(3), q.text(4).trimmed()});
    }

    // The jobs, other than this one, whose actions name each number of this job's actions.
    QHash<int, QStringList> users;
    {
        const QString others = QStringLiteral(
            "select N.NUM, P.SHORT, B.PART from N join AKTION A on A.%1 = N.NUM left join BOLT B on B.BOLT = A.BOLT "
            "left join PART P on P.PART = B.PART where B.PART is null or B.PART <> ?");
        FbStatement& q = m_db.prepared(
            QStringLiteral("with N as (select A.VAR1 as NUM from AKTION A join BOLT B on B.BOLT = A.BOLT "
                           "where B.PART = ? and A.VAR1 <> 0 union select A.VAR2 from AKTION A join BOLT B "
                           "on B.BOLT = A.BOLT where B.PART = ? and A.VAR2 <> 0) ")
            + others.arg(QLatin1String("VAR1")) + QStringLiteral(" union ") + others.arg(QLatin1String("VAR2")));
        for (int i = 0; i < 4; ++i)
            q.setInt(i, part);
        q.execute();
        while (q.fetch())
            users[q.integer(0)] << (q.isNull(1) ? _("actions without a job") : quoted(q.text(1).trimmed()));
    }
    for (auto it = users.begin(); it != users.end(); ++it) {
        it.value().sort();
        m_sharedOperations.insert(it.key());
    }

    const auto operationName = [this](int number) {
        FbStatement& q = m_db.prepared(QStringLiteral("select NAME from AKTION_01 where VAR1 = ?"));
        q.setInt(0, number);
        q.execute();
        const QString name = q.fetch() ? quoted(q.text(0).trimmed()) : QString::number(number);
        q.close();
        return name;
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
    QStringList numbers;
    for (int number : std::as_const(own)) {
        if (number != 0 && !isSharedOperation(number))
            numbers << QString::number(number);
    }
    // Numbers only, in one statement per thousand (the engine's limit of a list).
    for (qsizetype from = 0; from < numbers.size(); from += 1000)
        txQuery(QStringLiteral("delete from AKTION_02 where VAR2 in (%1)").arg(numbers.mid(from, 1000).join(QLatin1Char(','))));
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
