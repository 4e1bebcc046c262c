#pragma once

#include <QString>
#include <QStringList>

// The list of recently used databases (paths as chosen, without a server prefix), newest
// first, at most ten. Kept in the user's settings as values "1".."10" of group LastDBItems.
class RecentDatabases
{
public:
    static constexpr int maxItems = 10;

    const QStringList& items() const { return m_items; }
    void setItems(const QStringList& items) { m_items = items; }

    // Adds a path opened from the file dialog or "save as": nothing changes when it is
    // listed already (compared without regard to case); otherwise it goes first and the
    // oldest item falls out beyond ten. Answers whether the list changed.
    bool add(const QString& path);
    // Moves the item at `index` to the top (an item opened from the list).
    void moveToTop(int index);

    // Reads values 1..10, stopping at the first that is missing or not text.
    void read();
    // Writes the items as values 1..n; values with higher numbers are left as they are.
    void write() const;

private:
    QStringList m_items;
};
