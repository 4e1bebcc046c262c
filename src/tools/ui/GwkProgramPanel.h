#pragma once

#include <QVariant>
#include <QWidget>

class GridNavigator;
class Prompt;
class RowSetModel;
class TDBModule;
class QMenu;
class ToolsGrid;

// The programs of the focused GWK tool (qryGWK) with the navigator append, delete, post
// and cancel. A new program gets its key from the generator and the focused tool's number;
// a program that an operation uses is not deleted; deleting asks nothing.
class GwkProgramPanel : public QWidget
{
    Q_OBJECT
public:
    GwkProgramPanel(TDBModule& db, Prompt& prompt, QWidget* parent = nullptr);

    ToolsGrid* view() const { return m_view; }
    RowSetModel* model() const { return m_model; }
    GridNavigator* navigator() const { return m_navigator; }
    // The popup of a program: "where used".
    QMenu* programMenu() const { return m_menu; }

    // Reads the programs of `tool` and focuses the first one.
    void load(int tool);
    void setDeleteAllowed(bool allowed);
    // The PROGRAM of the focused row; invalid when none is focused.
    QVariant focusedProgram() const;
    // A column of the focused row; invalid when none is focused.
    QVariant focusedValue(const QString& column) const;
    // The program rows the list holds: (TOOL, PROGRAM) -> its row, -1 when absent.
    int rowOf(int tool, int program) const;
    void postPendingEdits();

    void NewProgram();
    void DeleteProgram();

signals:
    void programFocused(const QVariant& program);
    // "where used" in the popup of a program.
    void whereUsedRequested(int tool, int program);

private:
    int focusedRow() const;

    TDBModule& m_db;
    Prompt& m_prompt;
    ToolsGrid* m_view = nullptr;
    RowSetModel* m_model = nullptr;
    GridNavigator* m_navigator = nullptr;
    QMenu* m_menu = nullptr;
    bool m_deleteAllowed = true;
    int m_tool = 0;
};
