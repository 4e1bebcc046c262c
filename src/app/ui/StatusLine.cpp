/*
 * Keeps three permanent labels on the status bar, for the database, the pending state and the last
 * save. showDatabase resets the other two, so every newly opened database starts with no save time
 * and "no changes pending". While no database is open, showPending leaves its label empty. The
 * labels are children of the bar, and this object is too, so the bar owns all of them.
 */
#include "app/ui/StatusLine.h"

#include "base/Translation.h"
#include "firebird/DatabaseName.h"

#include <QLabel>
#include <QLocale>
#include <QStatusBar>

namespace {

QLabel* addLabel(QStatusBar& bar, const char* name)
{
    auto* label = new QLabel(&bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setContentsMargins(6, 0, 6, 0);
    bar.addPermanentWidget(label);
    return label;
}

} // namespace

StatusLine::StatusLine(QStatusBar& bar) : QObject(&bar)
{
    m_database = addLabel(bar, "statusDatabase");
    m_pending = addLabel(bar, "statusPending");
    m_saved = addLabel(bar, "statusSaved");
    showDatabase(QString());
}

QString StatusLine::databaseText(const QString& name)
{
    const QString host = DatabaseName::serverHost(name);
    if (host.isEmpty())
        return _("Database file: %1").arg(name);
    // mid(host.size() + 1) skips the host and the one character after it: with the host "srv", the
    // path starts at the fifth character of the name.
    return _("Database on server %1: %2").arg(host, name.mid(host.size() + 1));
}

void StatusLine::showDatabase(const QString& name)
{
    m_open = !name.isEmpty();
    m_database->setText(m_open ? databaseText(name) : _("No database open"));
    m_database->setToolTip(m_open ? name : QString());
    m_saved->clear();
    showPending(false);
}

void StatusLine::showPending(bool pending)
{
    if (!m_open) {
        m_pending->clear();
        return;
    }
    m_pending->setText(pending ? _("changes pending") : _("no changes pending"));
    // Pending work stands out; the saved state does not ask for attention.
    m_pending->setStyleSheet(pending ? QStringLiteral("font-weight: bold") : QString());
}

void StatusLine::showSaved(const QTime& at, const QString& jobName)
{
    // The fixed "HH:mm" format gives a 24-hour time whatever the locale, so 9:05 pm shows as
    // "saved 21:05".
    const QString time = QLocale().toString(at, QStringLiteral("HH:mm"));
    m_saved->setText(jobName.isEmpty() ? _("saved %1").arg(time) : _("job \"%1\" saved %2").arg(jobName, time));
}
