#pragma once

#include <QColor>

// The few fixed colours of the catalog views, kept in one place.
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

} // namespace Palette
