#pragma once

#include <QCursor>
#include <QHash>

// The program's numbered cursors: a window loads a cursor picture into a slot once, and
// whoever needs that cursor takes it from the slot. An empty slot gives the arrow.
namespace AppCursors {

inline QHash<int, QCursor>& slots_()
{
    static QHash<int, QCursor> cursors;
    return cursors;
}

inline void set(int slot, const QCursor& cursor)
{
    slots_().insert(slot, cursor);
}

inline bool has(int slot)
{
    return slots_().contains(slot);
}

inline QCursor get(int slot)
{
    return slots_().value(slot, QCursor(Qt::ArrowCursor));
}

} // namespace AppCursors
