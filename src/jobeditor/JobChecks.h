#pragma once

#include "jobeditor/JobError.h"
#include "sequence/BoltSteps.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// The checks a job passes before it is saved, on the plain values of a job: the job editor
// hands over what it holds, the station check what is stored. Every problem is collected,
// in the order of the checks, with the operation row (an index into `operations`) or the
// bolt it is about.
namespace JobChecks {

struct Operation
{
    QString name;
    QList<int> tools; // the tool of each tool row, 0 when none is set
    double tMin = 0, t = 0, tMax = 0;
    double aMin = 0, a = 0, aMax = 0;
};

// A row of the job's bolt list: the bolt, its number (null when it has none) and name.
struct ListRow
{
    int bolt = 0;
    QVariant seq;
    QString name;
};

struct Bolt
{
    int bolt = 0;
    QString name;
    BoltSteps steps;          // the bolt's place in the saved sequence
    int stageRows[3] = {0, 0, 0}; // its rows in the saved sequence per stage (pre, final, check)
};

struct Job
{
    QList<Operation> operations;
    QList<Bolt> bolts; // by bolt id
    // The bolt list; without one, no bolt has a number and none is checked.
    std::optional<QList<ListRow>> list;
};

// Every problem of the job; none when it may be saved.
QList<JobProblem> check(const Job& job);

// The caption of a column of the operations grid (OperationList::Column), as its header
// shows it and the checks name it.
QString caption(int column);

// A bolt's number in the list: the first row of the bolt wins; 0 when it has none.
int boltNumber(const QList<ListRow>& list, int bolt);

} // namespace JobChecks
