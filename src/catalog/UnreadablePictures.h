#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// The catalog entries whose stored picture could not be read or decoded while one database
// is open. Each entry is told to the planner once per open; the entries found together (the
// cards painted in one go) are told in one message.
class UnreadablePictures
{
public:
    // Remembers the entry; answers whether it is to be told (not told before in this open).
    bool add(int part, const QString& error);
    bool hasPending() const { return !m_pending.isEmpty(); }
    // The message naming the entries not yet told (names read from the database), or an
    // empty text when there are none; they count as told afterwards.
    QString takeMessage();
    // Another database was opened.
    void clear();

private:
    QSet<int> m_known;
    QMap<int, QString> m_pending; // in id order
};
