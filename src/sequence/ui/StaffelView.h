#pragma once

#include <QTableView>

struct StageStyles;
class tStaffel;

// The grid of one sequence column: a row indicator, the step number, "N", "Task seq." and
// "Operation" (stage and description hidden), sorted by step number through its model,
// several rows selectable, nothing edited in place. The host form handles what the mouse
// does on the rows; the grid keeps its own selection handling under it.
class StaffelView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int gridWidth = 260;
    static constexpr int columnHeaderHeight = 20;
    static constexpr int rowPitch = 18;

    // What the host form does with the mouse in a column.
    class MouseHandler
    {
    public:
        virtual ~MouseHandler() = default;
        virtual void columnPressed(StaffelView& view, QMouseEvent* event) = 0;
        // True when the move belongs to a pending drag (the grid then leaves it alone).
        virtual bool columnMoved(StaffelView& view, QMouseEvent* event) = 0;
        virtual void columnReleased(StaffelView& view, QMouseEvent* event) = 0;
    };

    StaffelView(tStaffel& column, const StageStyles& styles, MouseHandler& handler, QWidget* parent = nullptr);

    tStaffel& column() const { return m_column; }
    // A mouse position in the grid's own coordinates (row indicator and column headers included).
    QPoint gridPoint(const QMouseEvent* event) const;
    // The displayed row under a point of the grid; -1 outside the rows.
    int rowAtGridPoint(const QPoint& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    tStaffel& m_column;
    MouseHandler& m_handler;
};
