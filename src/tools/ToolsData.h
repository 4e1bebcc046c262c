#pragma once

#include "firebird/RowSet.h"

#include <functional>

class TDBModule;

// The data sets of the tools window besides the session's (tools, tool types, programs,
// overview): the parameter definitions (qryParams) and the parameter values (qryValues),
// with the rules of the parameter definitions, and the questions whether a tool or a GWK
// program is used by a tightening operation.
//
// A parameter definition keeps its tool type: an edit that moves it to another type is put
// back on posting. After a definition was added, or its name, sequence, subset or value
// type changed, and after one was deleted, the tools of its type need their columns built
// again: the rebuild handler is called with the type. Every post and delete marks the
// database modified.
class ToolsData
{
public:
    explicit ToolsData(TDBModule& db);

    RowSet& qryParams() { return m_params; }
    RowSet& qryValues() { return m_values; }
    void setRebuildHandler(std::function<void(int toolType)> handler) { m_rebuild = std::move(handler); }

    // Whether an operation (AKTION_02) uses the tool. Throws FbError.
    static bool ToolIsUsed(int tool);
    // A tool changes its number: its GWK programs and the operations' tool rows (AKTION_02)
    // follow it. Runs inside the change of the TOOL row. Throws FbError.
    static void MoveToolReferences(int from, int to);
    // Gives a tool a tool type. Throws FbError.
    static void SetToolType(int tool, int toolType);
    // The tools of a tool type as "number name", by number. Throws FbError.
    static QStringList ToolsOfType(int toolType);
    // Whether an operation uses the GWK program (by its key) on a tool that keeps programs.
    // Throws FbError.
    static bool ProgramIsUsed(int program);

    void closeAll();

private:
    void paramsBeforePost(RowSet& ds);
    void paramsAfterPost(RowSet& ds);
    void paramsBeforeDelete(RowSet& ds);
    void paramsAfterDelete(RowSet& ds);

    TDBModule& m_db;
    RowSet m_params;
    RowSet m_values;
    std::function<void(int)> m_rebuild;
    bool m_needsRebuild = false;
    int m_deletedType = 0;
};
