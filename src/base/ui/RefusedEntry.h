#pragma once

#include <functional>

class QAbstractItemView;
class QWidget;

// A cell entry that a rule refused stays for correction: once the cell's editor has
// closed, `tell` shows the refusal, and the cell is edited again holding the text as it was
// typed (the stored value is unchanged until an entry is taken; Esc gives it up, and so
// does leaving the cell with the text unchanged: it is then dropped without another message).
//
// Called while the editor commits, from the handler of the refusal. Without an open editor
// (a value set by the program) only `tell` runs, also after the current event.
namespace RefusedEntry {

// The editor open in `view`.
void editAgain(QAbstractItemView* view, std::function<void()> tell);
// `editor` is the cell editor that committed (a delegate's own refusal).
void editAgain(QWidget* editor, std::function<void()> tell);

} // namespace RefusedEntry
