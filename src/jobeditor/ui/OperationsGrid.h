#pragma once

#include "jobeditor/ToolRowTexts.h"

#include <QPointer>
#include <QTreeView>
#include <functional>

class OperationList;
class Prompt;
class QTableView;
class TToolPrgForm;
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
    // Ends a cell edit in progress, keeping what was typed (in the tool rows too).
    void commitEdits();
    // The picker whose tools window names the tools and programs and edits programs.
    void setToolPicker(TToolPrgForm* picker);
    // Tools or programs may have changed: their texts are read again and drawn anew.
    void refreshToolTexts();
    // Wide enough for every value column and a short name.
    QSize sizeHint() const override;

signals:
    // The "..." button of an operation row: pick a predefined operation. `cell` is the
    // row's "Operation" cell on the screen.
    void operationPickRequested(int row, const QRect& cell);
    // The "..." button of a tool row: pick a tool (and program). `cell` is the row's
    // "Tool" cell on the screen.
    void toolPickRequested(int row, int toolRow, const QRect& cell);

protected:
    // Tab and Shift+Tab go from cell to cell of the operation rows (name, limits and
    // targets, check box) and on to the next or previous row; they never leave the grid.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void applyColumns();
    void attachToolViews();
    QTableView* makeToolView(int row);
    void syncExpansion(int row, bool expanded);

    OperationList& m_operations;
    Prompt& m_prompt;
    const ProgramSettings& m_settings;
    bool m_syncing = false;
    QPointer<TToolPrgForm> m_picker;
    ToolRowTexts m_texts;
};
