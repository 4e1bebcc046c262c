#pragma once

#include <QColor>

// The few fixed colours of the views, kept in one place.
namespace Palette {

// Name cells of groups (the light blue of an active caption's gradient) and of jobs (the
// pale yellow of tooltips); also the "new group" and "new job" buttons.
inline QColor group() { return QColor(0xB9, 0xD1, 0xEA); }
inline QColor job() { return QColor(0xFF, 0xFF, 0xE1); }
// The narrow sequence-number cell of a card.
inline QColor sequence() { return QColor(0xC0, 0xDC, 0xC0); }
// The tools window: tool type rows on the gradient of an active caption, the operations
// overview's headers and limit cells in money green.
inline QColor captionGradient() { return QColor(0xB9, 0xD1, 0xEA); }
inline QColor moneyGreen() { return QColor(0xC0, 0xDC, 0xC0); }
// Text of error lines.
inline QColor errorText() { return QColor(0xC0, 0x00, 0x00); }
// Background of a cell whose stored value is refused (pale red).
inline QColor refusedCell() { return QColor(0xFF, 0xC8, 0xC8); }

// The stages of a tightening step in the sequence frame's "Task seq." cells: pre-torque
// on the pale yellow of tooltips, final torque lime green, check torque the light blue of
// an active caption's gradient.
inline QColor preTorque() { return QColor(0xFF, 0xFF, 0xE1); }
inline QColor finalTorque() { return QColor(0x00, 0xFF, 0x00); }
inline QColor checkTorque() { return QColor(0xB9, 0xD1, 0xEA); }
// The sequence frame's panel around its columns.
inline QColor sequenceFrame() { return QColor(0xA0, 0xA0, 0xA4); }

} // namespace Palette
