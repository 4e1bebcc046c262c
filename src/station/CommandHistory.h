#pragma once

#include "station/GeneratorStand.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class FbTransaction;

// The undo and redo history of the commands that change the open database. Each command
// runs inside a savepoint of its own in the main transaction: undo rolls the transaction
// back to that savepoint, redo runs the command's work again in a new one.
//
// The history holds only while nothing else has touched the transaction since its last
// step: a commit or rollback (which ends every savepoint) or a write by any other path (the
// SQL script window, the tools, the job editor) makes it void, and it is dropped the next
// time it is asked, so that undo never goes back to a savepoint that is gone nor takes
// another path's work with it. "save changes" empties it.
class CommandHistory : public QObject
{
    Q_OBJECT
public:
    // The database work of one command: answers whether there is something to keep (false:
    // the savepoint is rolled back and no step recorded). May throw; the savepoint is then
    // rolled back and the error passed on. A redo runs it again on the database as the first
    // run found it, with the generators set back so that it draws the same numbers; it must
    // therefore draw them in the same order (what it does depends only on the database).
    using Work = std::function<bool()>;

    explicit CommandHistory(std::function<FbTransaction&()> transaction, QObject* parent = nullptr);
    ~CommandHistory() override;

    // Runs `work` as the command `text` (what the Edit menu names: "move of 'Halter links'").
    // Answers what `work` answered. A command run from inside another one's work is part of
    // that one.
    bool run(const QString& text, const Work& work);
    // Writes that follow from the last step and belong to it (a group's picture made of its
    // members): run without invalidating the history; undo of the step takes them back.
    void runAsPartOfLastStep(const std::function<void()>& work);

    bool canUndo() const;
    bool canRedo() const;
    // The command an undo or redo would act on; empty when there is none.
    QString undoText() const;
    QString redoText() const;

    // Answers whether anything was undone or redone. A redo whose work fails is rolled back
    // and the steps after it are dropped. An undo back to where the transaction held no work
    // (every command since the last save taken back) leaves it without pending work.
    bool undo();
    bool redo();
    // Drops every step (the savepoints are released while they exist).
    void clear();
    // The number of steps that undo can take back (for tests and the status of the menu).
    int undoCount() const { return canUndo() ? m_done : 0; }

signals:
    // What undo and redo would do has changed.
    void changed();
    // The database went back or forward by one step: every view that shows its rows reads
    // them again.
    void restored();

private:
    struct Drawn
    {
        qint64 before = 0; // where the generator stood when the command first ran
        qint64 after = 0;  // and after it
    };
    struct Step
    {
        QString text;
        Work work;
        QMap<QString, Drawn> drawn; // the generators the first run drew numbers from
        bool pendingBefore = false; // whether the transaction held work before the command
    };
    bool valid() const;
    // Drops the history when something else wrote since its last step; answers whether it
    // still holds.
    bool checkValid();
    QString savepointName(int step) const;
    void execute(const QString& statement);
    void settle();
    // The generators' values; empty when they cannot be read (no numbers are then taken back).
    GeneratorStand::Values generators();
    // Runs a step's work again, drawing the numbers its first run drew.
    bool runAgain(const Step& step);

    std::function<FbTransaction&()> m_transaction;
    std::vector<Step> m_steps;
    int m_done = 0;          // steps that are done (the rest can be redone)
    quint64 m_serial = 0;    // the transaction's change serial after the last step
    bool m_running = false;  // a command's work runs
    QStringList m_generators; // the program's generators the database holds
    bool m_generatorsKnown = false;
};
