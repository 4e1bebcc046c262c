// The tools of the station description: tool types with their parameters, tools with their
// parameter values and programs.

#include "exporter/StationDescription.h"

#include "firebird/FbStatement.h"

QJsonArray StationDescription::toolTypes()
{
    QHash<int, QJsonArray> parameters;
    {
        FbStatement st(m_transaction, QStringLiteral("select TOOLTYPE_ID, FID, NAME, PARAMTYPE, DESCRIPTION, SEQ, STRLEN, SUBSET "
                                                     "from TT_PARAMS order by TOOLTYPE_ID, SEQ, FID"));
        st.execute();
        while (st.fetch())
            parameters[st.integer(0)].append(QJsonObject{{QStringLiteral("parameter"), st.integer(1)},
                                                         {QStringLiteral("name"), st.text(2)},
                                                         {QStringLiteral("type"), st.text(3)},
                                                         {QStringLiteral("description"), value(st, 4)},
                                                         {QStringLiteral("position"), value(st, 5)},
                                                         {QStringLiteral("length"), value(st, 6)},
                                                         {QStringLiteral("subset"), value(st, 7)}});
    }
    QJsonArray types;
    FbStatement st(m_transaction, QStringLiteral("select FID, NAME, DESCRIPTION, SCRIPT from TT_TOOLTYPE order by FID"));
    st.execute();
    while (st.fetch())
        types.append(QJsonObject{{QStringLiteral("toolType"), st.integer(0)},
                                 {QStringLiteral("name"), st.text(1)},
                                 {QStringLiteral("description"), value(st, 2)},
                                 {QStringLiteral("script"), value(st, 3)},
                                 {QStringLiteral("parameters"), parameters.value(st.integer(0))}});
    return types;
}

QJsonArray StationDescription::tools()
{
    QHash<int, QJsonObject> values;
    {
        FbStatement st(m_transaction, QStringLiteral("select V.TOOL_ID, P.NAME, V.VAL from TT_VALUES V "
                                                     "join TT_PARAMS P on P.FID = V.PARAMID order by V.TOOL_ID, P.SEQ, P.FID"));
        st.execute();
        while (st.fetch())
            values[st.integer(0)].insert(st.text(1), st.text(2));
    }
    QHash<int, QJsonArray> programs;
    {
        FbStatement st(m_transaction, QStringLiteral("select TOOL, PROGRAM, WKZGNR, DATEINAME, MODUS from GWK "
                                                     "order by TOOL, PROGRAM"));
        st.execute();
        while (st.fetch())
            programs[st.integer(0)].append(QJsonObject{{QStringLiteral("program"), st.integer(1)},
                                                       {QStringLiteral("number"), value(st, 2)},
                                                       {QStringLiteral("file"), value(st, 3)},
                                                       {QStringLiteral("mode"), value(st, 4)}});
    }
    QJsonArray tools;
    FbStatement st(m_transaction, QStringLiteral("select T.TOOL, T.NAME, T.SHORT, T.TYP, Y.NAME, T.PRG from TOOL T "
                                                 "left join TT_TOOLTYPE Y on Y.FID = T.TYP order by T.TOOL"));
    st.execute();
    while (st.fetch()) {
        const int tool = st.integer(0);
        tools.append(QJsonObject{{QStringLiteral("tool"), tool},
                                 {QStringLiteral("name"), st.text(1)},
                                 {QStringLiteral("short"), st.text(2)},
                                 {QStringLiteral("toolType"), value(st, 3)},
                                 {QStringLiteral("toolTypeName"), value(st, 4)},
                                 {QStringLiteral("program"), value(st, 5)},
                                 {QStringLiteral("parameters"), values.value(tool)},
                                 {QStringLiteral("programs"), programs.value(tool)}});
    }
    return tools;
}
