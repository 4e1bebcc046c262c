// Stored rows a job shares with other jobs. An operation (its AKTION_01 row and its tool
// rows) belongs to every job whose actions name it, by VAR1 or by VAR2; an action whose
// VAR2 differs from its VAR1 takes its tools from the tool rows of that other number.
// Reading and saving a job keep what other jobs use: such tool rows are not deleted when
// the job is read, an operation another job uses is never deleted, and an action keeps
// the VAR2 it was stored with as long as its step keeps its operation.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "jobeditor/StoredJobRows.h"
#include "station/TDBModule.h"

#include <QSet>

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

void JobModel::readSharing(const StoredJobRows& stored)
{
    m_sharedOperations.clear();
    m_storedVar2.clear();
    m_sharingNotes.clear();

    // The jobs, other than this one, whose actions name each number of this job's actions.
    QHash<int, QStringList> users;
    for (const StoredJobRows::User& user : stored.users)
        users[user.number] << (user.job ? quoted(user.job->trimmed()) : _("actions without a job"));
    for (auto it = users.begin(); it != users.end(); ++it) {
        it.value().sort();
        m_sharedOperations.insert(it.key());
    }

    const auto operationName = [&stored](int number) {
        const auto found = stored.operationNames.constFind(number);
        return found != stored.operationNames.constEnd() ? quoted(found->trimmed()) : QString::number(number);
    };
    QSet<int> told;
    for (const StoredJobRows::Action& a : stored.actions) {
        const QString name = a.name.trimmed();
        if (a.var1 != a.var2)
            m_storedVar2[{a.bolt, a.stage, a.var1}] = a.var2;
        if (users.contains(a.var1) && !told.contains(a.var1)) {
            told.insert(a.var1);
            m_sharingNotes << _("Operation %1 is also used by %2.")
                                  .arg(operationName(a.var1), users.value(a.var1).join(QStringLiteral(", ")));
        }
        if (a.var1 != a.var2 && users.contains(a.var2)) {
            m_sharingNotes << _("%1 takes its tools from operation %2, which is also used by %3.")
                                  .arg(quoted(name), operationName(a.var2), users.value(a.var2).join(QStringLiteral(", ")));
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
