#pragma once

#include <QHash>
#include <QVariant>

#include <vector>

class FbStatement;
class FbTransaction;

// The parameter definitions and the parameter values of every tool type, read in two
// statements: what the tool lists of all types need when they are attached together (the
// tools window when it is filled), instead of two statements per type.
struct ToolTypeRows
{
    // A row of TT_PARAMS as a tool list builds its column from it.
    struct Definition
    {
        QVariant fid, paramType, name, description, strlen, subset;
    };
    // A row of TT_VALUES.
    struct Value
    {
        QVariant paramId, toolId, val;
    };
    // By tool type; the definitions in the order of their columns.
    QHash<int, std::vector<Definition>> definitions;
    QHash<int, std::vector<Value>> values;

    // The order of a type's parameter columns (equal SEQ: by FID).
    static QString definitionOrder() { return QStringLiteral("SEQ, FID"); }

    // Reads both for every type. Throws FbError.
    static ToolTypeRows read(FbTransaction& transaction);

    // The two statements for one type (its id the one parameter), prepared once and kept
    // by whoever reads types one at a time.
    static QString definitionsOfTypeSql();
    static QString valuesOfTypeSql();
    // Reads one type's rows with those statements. Throws FbError.
    static ToolTypeRows readType(FbStatement& definitions, FbStatement& values, int type);
};
