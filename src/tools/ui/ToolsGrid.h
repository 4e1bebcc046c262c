#pragma once

#include <QTableView>

class Prompt;
class RowSet;

// The grids of the tools window: one row focused and selected at a time, a header row
// drawn in the window's header style, and a way to end an edit in progress.
class ToolsGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ToolsGrid(QWidget* parent = nullptr);

    // Stores what the open cell editor holds and closes it; nothing when none is open.
    void commitPendingEdit();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Ends the edit in progress, then posts a pending change of `rows`; when the database
    // refuses it, the change is dropped and the refusal shown.
    void postEdits(RowSet& rows, Prompt& prompt);
    static void postRows(RowSet& rows, Prompt& prompt);
    void setHeaderColour(const QColor& colour);

signals:
    // A double click on a data cell (not on the header or empty space).
    void dataCellDoubleClicked(const QModelIndex& index);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
