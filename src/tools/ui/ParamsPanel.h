#pragma once

#include <QWidget>

class GridNavigator;
class Prompt;
class RowSetModel;
class TDBModule;
class ToolsData;
class ToolsGrid;

// The parameter definitions of all tool types (qryParams) with a navigator: the tool type
// is chosen from the tool types by name, the value type from the fixed list, sequence,
// length and subset with spin boxes. "+" adds a definition for the focused tool type and
// posts it at once, so that its column appears; deleting asks first.
class ParamsPanel : public QWidget
{
    Q_OBJECT
public:
    ParamsPanel(TDBModule& db, ToolsData& data, Prompt& prompt, QWidget* parent = nullptr);

    ToolsGrid* view() const { return m_view; }
    RowSetModel* model() const { return m_model; }
    GridNavigator* navigator() const { return m_navigator; }
    // The tool type a new definition belongs to (0: none focused, nothing is added).
    void setFocusedToolType(int typeId) { m_toolType = typeId; }
    void open();
    void postPendingEdits();

    void NewParameter();
    void DeleteParameter();

private:
    TDBModule& m_db;
    ToolsData& m_data;
    Prompt& m_prompt;
    ToolsGrid* m_view = nullptr;
    RowSetModel* m_model = nullptr;
    GridNavigator* m_navigator = nullptr;
    int m_toolType = 0;
};
