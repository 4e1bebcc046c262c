#pragma once

#include "tools/ui/ToolsGrid.h"

class DataController;
class ToolListModel;

// The tools of one tool type under its row in the tool type list: no scroll bars (the
// grid is as high as its rows and as wide as its columns), columns as the data controller
// describes them (width, hidden), no sorting or moving of columns.
class ToolListView : public ToolsGrid
{
    Q_OBJECT
public:
    ToolListView(DataController* detail, ToolListModel* model, QWidget* parent = nullptr);

    ToolListModel* toolModel() const { return m_model; }
    // Column widths to fit the content (hidden columns stay hidden).
    void fitColumnsToContent();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColumns();
    // After the widths of the columns were set with the header quiet.
    void widthsSet();

    DataController* m_detail;
    ToolListModel* m_model;
};
