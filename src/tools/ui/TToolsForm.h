#pragma once

// Layer tools: the Tools tab (tools, tool types, parameters, programs, operations overview).

#include "tools/tTightOperation.h"
#include "tools/tToolOperation.h"

#include <QVariant>
#include "tools/ToolUsage.h"

#include <QWidget>
#include <functional>
#include <memory>

class GwkProgramPanel;
class OperationsOverviewPanel;
class ParamsPanel;
class Prompt;
class QMenu;
class QSplitter;
class QStackedWidget;
class TDBModule;
class ToolTypeList;
class ToolTypeRow;
class ToolsData;
class WhereUsedWindow;

// The tools window ("Tightening tools and programs"): the tool types, each expandable to
// its tools with their parameter values, on the left; on the right, for the focused tool,
// its GWK programs or the overview of tightening operations, as the tool type's script
// says; the parameter definitions at the bottom when the LEVEL option is on. Every change
// is written at once into the session's transaction.
//
// It lives in the main window's Tools tab and is lent to the job editor's picker, which
// switches it to pick mode (SetToolsEditable(false), pickMode 1 for a tool and program,
// 2 for an operation); a double click on a tool (mode 1) or an operation (mode 2) then
// asks to accept the pick (pickAccepted).
class TToolsForm : public QWidget
{
    Q_OBJECT
public:
    TToolsForm(TDBModule& db, Prompt& prompt, bool privilegedMode, QWidget* parent = nullptr);
    ~TToolsForm() override;

    // Fills the window for the database just opened.
    void InitToolsWindow();
    // Reads the tools, types, programs and parameters again (the database went back or
    // forward under the window: an undo in the job editor); the mode and the tool focused stay.
    void ReadToolsAgain();
    // Reads the script of the tool type row (the focused one for -1) and switches the
    // right-hand panel to its programs or to the overview.
    void ShowToolType(int index = -1);
    // Focuses the tool type and the tool with that number; false when no list holds it.
    bool FocusTool(int tool);
    // The channels 1..20 that no listed tool uses, ascending.
    QList<int> FreeChannelNumbers() const;
    // Normal mode (true) or pick mode (false); both read the operations overview again.
    void SetToolsEditable(bool on);
    // The kind, name and program text of a tool and program, as the job editor shows them;
    // empty texts for a tool no list holds.
    tToolOperation ToolDescription(int tool, int program) const;
    // Takes the focused GWK program (GWK types) or the focused operation of the overview
    // into `result`; false when there is nothing to take.
    bool ExtractPick(tTightOperation& result) const;
    // A program of the GWK program list: its key and the texts the job editor offers.
    struct GwkProgram
    {
        int program = 0;
        QVariant number;   // WKZGNR
        QVariant fileName; // DATEINAME
        QVariant mode;     // MODUS
    };
    // The programs the GWK program list holds (those of the tool focused last), in its order.
    QList<GwkProgram> gwkPrograms() const;
    void RefreshOperationsOverview();
    void ApplyOperationsFilter();
    // Ends edits in progress and posts pending changes of the tool, program, tool type and
    // parameter lists.
    void PostPendingEdits();

    // Commands of the popup menus.
    void NewTool();
    void DeleteTool();
    void NewToolType();
    void DeleteToolType();
    // Gives the focused tool of the tools without a type the tool type `typeId`.
    void MoveToolToType(int typeId);
    // "where used" of the focused tool, or of a program (its key) of a tool.
    void ShowToolUses();
    void ShowProgramUses(int tool, int program);
    WhereUsedWindow* whereUsedWindow() const { return m_whereUsed; }
    // How a job is opened in the job editor at a bolt (from "where used").
    void setOpenJob(std::function<void(int part, int bolt)> open) { m_openJob = std::move(open); }

    bool isGwkType() const { return m_isGwkType; }
    bool isProgramNumberType() const { return m_isProgramNumberType; }
    int operationTypeFilter() const { return m_operationTypeFilter; }
    void setOperationTypeFilter(int filter);
    int pickMode() const { return m_pickMode; }
    void setPickMode(int mode) { m_pickMode = mode; }
    int focusedTool() const { return m_focusedTool; }
    // The PROGRAM of the focused GWK program; invalid when there is none.
    QVariant selectedProgram() const { return m_selectedProgram; }
    void setParamsPanelVisible(bool visible);
    // The parameter panel shown exactly when the LEVEL option is on.
    void showParamsPanelAsConfigured();
    bool paramsPanelVisible() const;

    ToolTypeList* toolTypes() const { return m_types; }
    ParamsPanel* paramsPanel() const { return m_params; }
    GwkProgramPanel* programPanel() const { return m_programs; }
    OperationsOverviewPanel* overviewPanel() const { return m_overview; }
    QStackedWidget* rightPanel() const { return m_right; }
    // The width at which the tool list and the grid of the right-hand panel shown now both
    // show every column without scrolling sideways.
    int neededWidth() const;
    // The tool list's popup ("new tool", "delete tool"); the picker disables it.
    QMenu* partList() const { return m_partList; }
    ToolsData& data() const { return *m_data; }

signals:
    void pickAccepted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void ShowUses(const QString& what, const std::function<QList<ToolUsage::Use>()>& read);
    QString toolLabel(int tool) const;
    // The widths of the tool list and the right-hand panel in a window `width` wide.
    void fitPanels(int width);
    void showOrHideScrollBarsNow();
    void toolTypeFocused(int index);
    void toolFocused(int index);
    void scriptEdited(int index, const QString& script);
    void rebuildToolType(int typeId);
    void toolCellDoubleClicked();
    ToolTypeRow* rowHoldingTool(int tool, int* record) const;
    static int parameterType(const ToolTypeRow* row);

    TDBModule& m_db;
    Prompt& m_prompt;
    std::unique_ptr<ToolsData> m_data;

    bool m_isGwkType = false;
    bool m_isProgramNumberType = false;
    int m_operationTypeFilter = 0;
    int m_pickMode = 0;
    int m_focusedTool = 0;
    QVariant m_selectedProgram;
    bool m_initializing = false;

    QSplitter* m_vertical = nullptr;
    QSplitter* m_horizontal = nullptr;
    bool m_panelsMoved = false;
    ToolTypeList* m_types = nullptr;
    QStackedWidget* m_right = nullptr;
    GwkProgramPanel* m_programs = nullptr;
    OperationsOverviewPanel* m_overview = nullptr;
    ParamsPanel* m_params = nullptr;
    QMenu* m_partList = nullptr;
    QMenu* m_typeMenu = nullptr;
    QMenu* m_moveMenu = nullptr;
    WhereUsedWindow* m_whereUsed = nullptr;
    std::function<void(int, int)> m_openJob;
    // What the where-used window shows and how it is read, to read it again after a job was edited.
    QString m_usesWhat;
    std::function<QList<ToolUsage::Use>()> m_readUses;
};
