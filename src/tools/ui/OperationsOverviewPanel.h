#pragma once

#include <QList>
#include <QWidget>

class OperationsOverviewModel;
class OverviewTreeView;
class QCheckBox;
class QLabel;
class QToolButton;
class QWidget;

// The tightening operations overview in the tools window: the grid (money-green headers
// and limit cells, grouping and hiding of columns from the header's menu, no sorting or
// editing), the grouping line above it and the check box "Show operations for selectet
// tool only" below it.
class OperationsOverviewPanel : public QWidget
{
    Q_OBJECT
public:
    explicit OperationsOverviewPanel(QWidget* parent = nullptr);

    OperationsOverviewModel* model() const { return m_model; }
    OverviewTreeView* view() const { return m_view; }
    QCheckBox* toolOnlyBox() const { return m_toolOnly; }
    bool focusedToolOnly() const;

    // Groups by the columns (in order); the columns are shown and hidden as a change of
    // grouping does.
    void setGrouping(const QList<int>& columns);
    // The data row of the focused row, -1 when none (or a group row) is focused.
    int focusedDataRow() const;

signals:
    void toolOnlyToggled();
    void dataRowDoubleClicked();

private:
    void headerMenu(const QPoint& pos);
    void afterReset();

    OperationsOverviewModel* m_model = nullptr;
    OverviewTreeView* m_view = nullptr;
    QLabel* m_groupLine = nullptr;
    QToolButton* m_ungroup = nullptr;
    QCheckBox* m_toolOnly = nullptr;
};
