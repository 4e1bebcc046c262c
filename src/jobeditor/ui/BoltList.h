#pragma once

#include <QTableView>

class JobModel;
class Prompt;
class RowSetModel;

// The job's bolts ("Tasks"): number, name and, where position encoders are used, the
// position sensor, over the bolts data set; every edit is posted at once. Focusing a row
// selects its bolt's marker; dragging a row onto another moves the bolt to that number.
class BoltList : public QTableView
{
    Q_OBJECT
public:
    BoltList(JobModel& model, Prompt& prompt, bool positionSensors, QWidget* parent = nullptr);

    RowSetModel* rowModel() const { return m_rows; }
    // The row of the bolts data set that is current, shown focused.
    void followDataSet();
    bool rowDragActive() const { return m_dragRow >= 0; }
    bool rowDragShown() const { return m_dragShown; }
    // Sizes the columns to their texts and the list's width.
    void fitColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void currentRowChanged(const QModelIndex& current);
    void endRowDrag();

    JobModel& m_model;
    Prompt& m_prompt;
    RowSetModel* m_rows;
    bool m_following = false;
    int m_dragRow = -1;
    int m_dragStartY = 0;
    bool m_dragShown = false;
};
