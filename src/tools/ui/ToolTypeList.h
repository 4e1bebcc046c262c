#pragma once

#include <memory>

#include "tools/ui/ToolCellDelegate.h"

#include <QList>
#include <QScrollArea>

class Prompt;
class QMenu;
class QVBoxLayout;
class TDBModule;
class ToolTypeRow;
class ToolsData;
struct ToolTypeRows;

// The tool types (qryToolType), one row each in the data set's order, each expandable to
// the list of its tools. The focused row follows the data set's current row. Expanding a
// row for the first time attaches its tool source; errors of attaching are shown.
class ToolTypeList : public QScrollArea
{
    Q_OBJECT
public:
    ToolTypeList(TDBModule& db, ToolsData& data, Prompt& prompt, QWidget* parent = nullptr);
    ~ToolTypeList() override;

    // Rows anew from the tool type data set: all collapsed, without tool sources.
    void reload();
    // A row for the data set's current row, added at the end.
    ToolTypeRow* appendCurrentType();
    void removeRow(int index);
    int count() const { return int(m_rows.size()); }
    ToolTypeRow* row(int index) const { return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr; }
    int indexOfType(int typeId) const;
    int focusedIndex() const { return m_focused; }
    ToolTypeRow* focusedRow() const { return row(m_focused); }
    void focusRow(int index);

    void expand(int index);
    // Expands every row, its definitions and values read in two statements for all of them.
    void expandAll();
    void collapse(int index);
    // The tools of the type get new columns and are read again.
    void rebuildType(int typeId);

    // The width the rows need, names and tool columns uncut, with the frame and a
    // vertical scroll bar.
    int neededWidth() const;

    void setScriptVisible(bool visible);
    void setToolsEditable(bool editable);
    void setMenus(QMenu* toolMenu, QMenu* typeMenu);
    void setChannelChoices(ToolCellDelegate::ChannelChoices choices) { m_choices = std::move(choices); }
    // Ends cell edits in progress in every tool list.
    void commitPendingEdits();

signals:
    void focusedRowChanged(int index);
    void focusedToolChanged(int index);
    // A cell of the focused row's tools was changed.
    void toolsEdited(int index);
    void toolCellDoubleClicked();
    void scriptEdited(int index, const QString& script);

private:
    ToolTypeRow* addRow(int typeId, const QString& name, const QString& script);
    void attach(ToolTypeRow* row);
    void showErrors(const QStringList& errors);

    TDBModule& m_db;
    ToolsData& m_data;
    Prompt& m_prompt;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QList<ToolTypeRow*> m_rows;
    int m_focused = -1;
    bool m_scriptVisible = false;
    bool m_editable = true;
    QMenu* m_toolMenu = nullptr;
    QMenu* m_typeMenu = nullptr;
    ToolCellDelegate::ChannelChoices m_choices;
    const ToolTypeRows* m_prefetched = nullptr; // while expandAll() runs
};
