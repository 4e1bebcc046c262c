#pragma once

#include <QObject>
#include <memory>

class ClickRenumbering;
class JobModel;

// Renumbering the job's saved sequence by clicks: the planner clicks the markers in the
// order the operator tightens the bolts, and the final-torque steps take that order
// (ClickRenumbering); the picture shows the final-torque steps meanwhile, a bolt not yet
// clicked on the grey spot with its name.
class JobRenumbering : public QObject
{
    Q_OBJECT
public:
    explicit JobRenumbering(JobModel& model, QObject* parent = nullptr);
    ~JobRenumbering() override;

    bool active() const { return bool(m_state); }
    // The clicks so far; none outside the mode.
    const ClickRenumbering* state() const { return m_state.get(); }
    // Whether the bolt's marker waits for its click.
    bool waiting(int bolt) const;

    void Start();
    // A click on the bolt's marker; true when it placed the bolt's final-torque step. When
    // every final-torque step has its place, the renumbering ends applied.
    bool Click(int bolt);
    // Takes the last click back; false when there is none.
    bool Back();
    // Leaves the mode without change: the old step numbers and the stage view come back.
    void Cancel();
    // Leaves the mode with the order as it stands.
    void Finish();

signals:
    // Started, took a click, or ended.
    void changed();

private:
    JobModel& m_model;
    std::unique_ptr<ClickRenumbering> m_state;
    int m_viewBefore = -2;
};
