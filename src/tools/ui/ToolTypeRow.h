#pragma once

#include <QFrame>

class DataController;
class QLabel;
class QToolButton;
class ScriptEdit;
class TPolymorphDataSource;
class ToolListModel;
class ToolListView;

// One tool type in the tool type list: a header row (expand button, the type's name in
// bold on the caption colour, its script) and, when expanded, the list of its tools with
// one column per parameter of the type.
class ToolTypeRow : public QFrame
{
    Q_OBJECT
public:
    ToolTypeRow(int typeId, QWidget* parent = nullptr);
    ~ToolTypeRow() override;

    int typeId() const { return m_typeId; }
    // The row of the tools without a tool type (TPolymorphDataSource::WithoutType): no
    // script, no parameters, no new tools.
    bool isWithoutType() const;
    void setTypeId(int typeId) { m_typeId = typeId; }
    QString name() const;
    void setName(const QString& name);
    QString script() const { return m_scriptText; }
    void setScript(const QString& script);
    void setScriptVisible(bool visible);
    ScriptEdit* scriptEdit() const { return m_script; }

    DataController* detail() const { return m_detail; }
    ToolListModel* model() const { return m_model; }
    ToolListView* view() const { return m_view; }
    TPolymorphDataSource* source() const;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setFocusedLook(bool focused);
    // The TOOL number of the focused tool, 0 when no tool row is focused.
    int focusedTool() const;
    // Every tool number the list holds, in its order.
    QList<int> toolNumbers() const;
    // Focuses the tool with that number; false when the list does not hold it.
    bool focusToolNumber(int tool);

signals:
    void expandToggled(bool expand);
    void activated();
    void focusedToolChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_typeId;
    QString m_scriptText;
    QString m_fullName;
    bool m_expanded = false;
    int m_focusBeforeReset = 0;
    int m_rowBeforeReset = 0;
    bool m_restoringFocus = false;
    QToolButton* m_expander = nullptr;
    QLabel* m_name = nullptr;
    ScriptEdit* m_script = nullptr;
    DataController* m_detail = nullptr;
    ToolListModel* m_model = nullptr;
    ToolListView* m_view = nullptr;
};
