#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QWidget;

// Keys of the grids.
//
// Tab goes from cell to cell of a grid and, at its last cell, on to the next widget of the
// window (Shift+Tab at its first cell to the one before): a grid never keeps the focus to
// itself. Installed once for the whole application (`TabLeavesGrids`).
//
// "+" outside a cell editor runs the grid's add command and starts editing the new row
// (`plusAdds`).
namespace GridKeys {

class TabLeavesGrids : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Whether the current cell of `view` is its last (forward) or first cell.
bool atEnd(const QAbstractItemView* view, bool forward);
// The next (previous) widget of the window after `widget` that takes the focus by Tab,
// outside `widget`; null when there is none.
QWidget* nextTabStop(QWidget* widget, bool forward);

void plusAdds(QAbstractItemView* view, std::function<void()> add);

} // namespace GridKeys
