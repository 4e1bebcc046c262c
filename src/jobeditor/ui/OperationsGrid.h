#pragma once

#include <QTreeView>
#include <functional>

class OperationList;
class Prompt;
class QTableView;
struct ProgramSettings;

// The operations grid: one row per operation (its "..." button, name on money green, the
// torque and angle targets with their limits, the check box), and under each, when
// expanded, the grid of its tool rows (a "..." button, tool, type, program, and socket
// and station where the configuration uses them; rework rows in red).
class OperationsGrid : public QTreeView
{
    Q_OBJECT
public:
    OperationsGrid(OperationList& operations, Prompt& prompt, const ProgramSettings& settings,
                   QWidget* parent = nullptr);

    OperationList& operations() const { return m_operations; }
    // The tool rows' grid of an operation row (made when the row is shown).
    QTableView* toolView(int row) const;
    // Ends a cell edit in progress, keeping what was typed.
    void commitEdits();

signals:
    // The "..." button of an operation row: pick a predefined operation. `cell` is the
    // clicked cell on the screen.
    void operationPickRequested(int row, const QRect& cell);
    // The "..." button of a tool row: pick a tool (and program).
    void toolPickRequested(int row, int toolRow, const QRect& cell);
    // The program cell of a tool row is to be edited.
    void programEditRequested(int row, int toolRow, const QRect& cell);

private:
    void applyColumns();
    void attachToolViews();
    QTableView* makeToolView(int row);
    void syncExpansion(int row, bool expanded);

    OperationList& m_operations;
    Prompt& m_prompt;
    const ProgramSettings& m_settings;
    bool m_syncing = false;
};
