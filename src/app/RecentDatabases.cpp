/*
 * Keeps the most recent database paths, newest first. add and moveToTop change the list in memory.
 * read and write move it between memory and numbered values in the user's native settings, and the
 * caller decides when to save.
 */
#include "app/RecentDatabases.h"

#include <QSettings>

namespace {

const char* const organisation = "Torvane GmbH";
const char* const application = "VoreviRavuzur";
// Settings group that holds the numbered values.
const char* const group = "LastDBItems";

} // namespace

bool RecentDatabases::add(const QString& path)
{
    // A duplicate found in any case variant leaves the list as it is, including the position of
    // the existing entry.
    for (const QString& item : m_items)
        if (item.compare(path, Qt::CaseInsensitive) == 0)
            return false;
    m_items.prepend(path);
    // With ten entries already, the new path enters at the front and the eleventh is dropped.
    while (m_items.size() > maxItems)
        m_items.removeLast();
    return true;
}

void RecentDatabases::moveToTop(int index)
{
    // Index 0 or out of range is a no-op; move keeps the relative order of the other items.
    if (index > 0 && index < m_items.size())
        m_items.move(index, 0);
}

void RecentDatabases::read()
{
    m_items.clear();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    settings.beginGroup(group);
    // A gap ends reading, so with values 1, 2 and 4 present only two items are read.
    for (int n = 1; n <= maxItems; ++n) {
        const QVariant value = settings.value(QString::number(n));
        // A value that is missing or holds something other than a text ends the list.
        if (!value.isValid() || value.typeId() != QMetaType::QString)
            break;
        m_items.append(value.toString());
    }
}

void RecentDatabases::write() const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    settings.beginGroup(group);
    for (int n = 0; n < m_items.size(); ++n)
        settings.setValue(QString::number(n + 1), m_items.at(n));
    settings.endGroup();
    settings.sync();
}
