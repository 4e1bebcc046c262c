#pragma once

class Prompt;
class QString;
class QAbstractItemView;
class RowSet;
class RowSetModel;

// Small helpers shared by the grids of the Families tab.
namespace GridEditing {

// Ends a cell edit in progress in `view`, storing what was typed.
void commitEditor(QAbstractItemView* view);
// Posts a pending change of `rows`; a refusal of the database is shown and the change dropped.
void post(RowSet& rows, Prompt& prompt);
// Appends a row with `column` empty and posts it at once (the rules give it its keys),
// then opens that cell of `view` for editing. A refusal is shown; answers whether the row
// was added.
bool appendAndEdit(RowSet& rows, const QString& column, QAbstractItemView* view, RowSetModel* model,
                   Prompt& prompt);
// Shows the database's text when it refuses a cell edit of `model` in `view`; the cell is
// edited again with the text as typed.
void showRefusals(RowSetModel* model, QAbstractItemView* view, Prompt& prompt);

} // namespace GridEditing
