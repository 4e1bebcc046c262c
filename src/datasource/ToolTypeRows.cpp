#include "datasource/ToolTypeRows.h"

#include "firebird/FbStatement.h"

ToolTypeRows ToolTypeRows::read(FbTransaction& transaction)
{
    ToolTypeRows rows;
    FbStatement params(transaction,
                       QStringLiteral("select TOOLTYPE_ID, FID, PARAMTYPE, NAME, DESCRIPTION, STRLEN, SUBSET from TT_PARAMS "
                                      "where TOOLTYPE_ID is not null order by TOOLTYPE_ID, %1")
                           .arg(definitionOrder()));
    params.execute();
    while (params.fetch())
        rows.definitions[params.integer(0)].push_back(
            {params.value(1), params.value(2), params.value(3), params.value(4), params.value(5), params.value(6)});
    params.close();
    // The values of the parameters that a type defines, as each type's list reads them.
    FbStatement values(transaction, QStringLiteral("select p.TOOLTYPE_ID, v.PARAMID, v.TOOL_ID, v.VAL from TT_PARAMS p "
                                                   "join TT_VALUES v on v.PARAMID = p.FID where p.TOOLTYPE_ID is not null"));
    values.execute();
    while (values.fetch())
        rows.values[values.integer(0)].push_back({values.value(1), values.value(2), values.value(3)});
    values.close();
    return rows;
}

QString ToolTypeRows::definitionsOfTypeSql()
{
    return QStringLiteral("select FID, PARAMTYPE, NAME, DESCRIPTION, STRLEN, SUBSET from TT_PARAMS where TOOLTYPE_ID = ? "
                          "order by %1")
        .arg(definitionOrder());
}
