#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class FbTransaction;

// Where a tool, or a program of a tool that keeps a program list, is used: every step of
// every job whose operation has a tool row with it, and the families (with their models)
// that select the job, as a member themselves or through a group the job is listed in.
// Throws FbError.
namespace ToolUsage {

struct Use
{
    int part = 0;
    QString job;
    int bolt = 0;
    QString boltName;
    int boltNumber = 0;
    int stage = 0;
    int operation = 0;
    QString operationName;
    int toolRow = 0; // 1 tightening, 2 rework
    int program = 0;
    int tool = 0;
    QStringList families; // "family: model, model"
};

// The uses of the tool, by job name, bolt number and stage.
QList<Use> ofTool(FbTransaction& transaction, int tool);
// The uses of the program (its key in table GWK) of the tool.
QList<Use> ofProgram(FbTransaction& transaction, int tool, int program);

// The families (with their models) that select each of the entries: "family: model, model",
// by family id.
QHash<int, QStringList> selectingFamilies(FbTransaction& transaction, const QList<int>& parts);

// The translated name of a stage.
QString stageName(int stage);
// The jobs of the uses, one line each ("name (entry)"), at most `limit` and a line telling how
// many more.
QString jobLines(const QList<Use>& uses, int limit = 20);

} // namespace ToolUsage
