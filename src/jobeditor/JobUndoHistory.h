#pragma once

#include "jobeditor/JobSnapshot.h"
#include "jobeditor/JobStoredRows.h"
#include "jobeditor/ToolTableRows.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class JobModel;

// The undo and redo history of the open job. The job as it stands between two of the
// planner's actions is one state; whatever an action changed (one committed cell, one
// drag, one button) becomes one step from the state before it to the state after it.
// Each state has a savepoint of the main transaction: undo rolls the database back to the
// savepoint of the state before the step and puts the whole job model back as it was;
// redo writes the rows the step had changed as they were after it and puts the job model
// after it back. A state is shown again as the planner last saw it: what the planner only
// looks at (the selected bolt, the focused operation) follows the planner while the job
// stands in that state, so an undo shows the job as it stood just before the change and
// a redo as it stood before the next one. The history lives while the job is open; a save
// ends it.
class JobUndoHistory : public QObject
{
    Q_OBJECT
public:
    explicit JobUndoHistory(JobModel& model, QObject* parent = nullptr);
    ~JobUndoHistory() override;

    // The job was read: it is the first state. Throws FbError.
    void start();
    // Drops every step (the job was saved or closed).
    void clear();
    bool active() const { return m_current != nullptr; }

    // Whatever changed since the last state becomes a step. Answers whether there was a change.
    bool capture();
    // The tools window lent to the picker wrote the station's tool tables during the action
    // that is going on: that action becomes a step even when the job itself did not change,
    // its undo takes the tools' rows back with it and its redo writes them again.
    void toolsWritten();
    // A save failed after it had written (the database refused a row): the transaction goes
    // back to the state the history stands at, the job is put back as that state has it if
    // the save changed it, and the history goes on. Without the transaction it ends.
    void resumeAfterFailedSave();

    bool canUndo() const { return active() && m_done > 0; }
    bool canRedo() const { return active() && m_done < int(m_steps.size()); }
    // What an undo or redo would act on ("move of bolt 'S3'"); empty when nothing.
    QString undoText() const;
    QString redoText() const;
    // Answers whether anything was undone or redone. Throws FbError (the history is then dropped).
    bool undo();
    bool redo();

    // What changed from one job to the other, as the Undo command names it.
    static QString describe(const JobSnapshot& before, const JobSnapshot& after);

signals:
    // What undo and redo would do has changed.
    void changed();
    // The job went back or forward by one step: the views show it anew.
    void restored();
    // The step taken back or made again had written the tool tables: the tools window reads
    // them again.
    void toolsRestored();

private:
    struct State
    {
        JobSnapshot job;
        JobStoredRows rows;
        std::shared_ptr<const ToolTableRows> tools; // when the step's action wrote them
    };
    struct Step
    {
        QString text;
        std::shared_ptr<State> before;
        std::shared_ptr<State> after;
    };
    QString savepointName(int state) const;
    void setSavepoint(int state);
    void restore(const State& state);
    void drop();

    JobModel& m_model;
    std::vector<Step> m_steps;
    int m_done = 0; // steps done; the state reached has the savepoint of that number
    std::shared_ptr<State> m_current;
    quint64 m_serial = 0; // the transaction's change serial when the current state was reached
    bool m_toolsWritten = false; // by the action going on
};
