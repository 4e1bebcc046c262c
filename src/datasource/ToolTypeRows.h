#pragma once

#include <QHash>
#include <QVariant>

#include <vector>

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

    // The statement that reads one type's definitions (its id the one parameter).
    static QString definitionsOfTypeSql();
};
