// The jobs of the station description: bolts with markers, steps and properties, the
// operations with their targets and tool rows, and the tightening sequence.

#include "exporter/StationDescription.h"

#include "firebird/FbStatement.h"

#include <QMap>
#include <algorithm>
#include <climits>

namespace {

struct Action
{
    int action = 0;
    int bolt = 0;
    QString name;
    int stage = 0;
    int operation = 0; // VAR1
    int toolRows = 0;  // VAR2
    QJsonValue sequenceNumber;
    QString description;
};

struct Bolt
{
    int bolt = 0;
    int part = 0;
    QJsonObject fields;
};

QJsonObject limits(const FbStatement& st, int target, int minimum, int maximum)
{
    return QJsonObject{{QStringLiteral("target"), st.number(target)},
                       {QStringLiteral("min"), st.number(minimum)},
                       {QStringLiteral("max"), st.number(maximum)}};
}

int sequenceOrder(const Action& a)
{
    return a.sequenceNumber.isDouble() ? a.sequenceNumber.toInt() : INT_MAX;
}

} // namespace

QJsonArray StationDescription::jobs()
{
    const QHash<int, QJsonObject> jobProperties = keyedProperties(QStringLiteral("TT_JOB_PARAMS"), QStringLiteral("JOB"));
    const QHash<int, QJsonObject> boltProperties = keyedProperties(QStringLiteral("TT_TASK_PARAMS"), QStringLiteral("TASK"));
    const QHash<QString, QJsonObject> actionProperties = stepProperties();

    QHash<int, QList<Bolt>> boltsOfJob;
    {
        FbStatement st(m_transaction, QStringLiteral("select B.BOLT, B.PART, B.NAME, B.SEQ, B.POS_CTRL, P.POS_X, P.POS_Y, P.RATIO "
                                                     "from BOLT B left join BOLTS_POSITION P on P.BOLT = B.BOLT "
                                                     "order by B.PART, B.SEQ, B.BOLT"));
        st.execute();
        while (st.fetch()) {
            Bolt bolt{st.integer(0), st.integer(1), {}};
            bolt.fields.insert(QStringLiteral("bolt"), bolt.bolt);
            bolt.fields.insert(QStringLiteral("name"), st.text(2));
            bolt.fields.insert(QStringLiteral("position"), value(st, 3));
            bolt.fields.insert(QStringLiteral("positionSensor"), value(st, 4));
            if (!st.isNull(5) || !st.isNull(6))
                bolt.fields.insert(QStringLiteral("marker"), QJsonObject{{QStringLiteral("x"), st.number(5)},
                                                                         {QStringLiteral("y"), st.number(6)},
                                                                         {QStringLiteral("ratio"), value(st, 7)}});
            boltsOfJob[bolt.part].append(bolt);
        }
    }

    // ABLAUF has no index on AKTION: read it once rather than join it.
    QHash<int, int> sequenceNumbers;
    {
        FbStatement st(m_transaction, QStringLiteral("select AKTION, ABLAUF from ABLAUF where AKTION is not null and ABLAUF is not null"));
        st.execute();
        while (st.fetch()) {
            const int action = st.integer(0);
            if (!sequenceNumbers.contains(action) || st.integer(1) < sequenceNumbers.value(action))
                sequenceNumbers.insert(action, st.integer(1));
        }
    }
    QHash<int, QList<Action>> actionsOfBolt;
    {
        const bool withDescription = hasColumn(QStringLiteral("AKTION"), QStringLiteral("DESC"));
        FbStatement st(m_transaction, QStringLiteral("select AKTION, BOLT, NAME, STEP, VAR1, VAR2%1 from AKTION "
                                                     "order by BOLT, STEP, AKTION")
                                          .arg(withDescription ? QStringLiteral(", DESC") : QString()));
        st.execute();
        while (st.fetch()) {
            const int action = st.integer(0);
            Action a{action, st.integer(1), st.text(2), st.integer(3), st.integer(4), st.integer(5),
                     sequenceNumbers.contains(action) ? QJsonValue(sequenceNumbers.value(action)) : QJsonValue(),
                     withDescription ? description(st, 6) : QString()};
            actionsOfBolt[a.bolt].append(a);
        }
        for (QList<Action>& actions : actionsOfBolt)
            std::stable_sort(actions.begin(), actions.end(),
                             [](const Action& a, const Action& b) { return sequenceOrder(a) < sequenceOrder(b); });
    }

    QHash<int, QJsonObject> operations;
    {
        FbStatement st(m_transaction, QStringLiteral("select VAR1, NAME, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT "
                                                     "from AKTION_01"));
        st.execute();
        while (st.fetch())
            operations.insert(st.integer(0), QJsonObject{{QStringLiteral("operation"), st.integer(0)},
                                                         {QStringLiteral("name"), st.text(1)},
                                                         {QStringLiteral("torque"), limits(st, 2, 3, 4)},
                                                         {QStringLiteral("angle"), limits(st, 5, 6, 7)},
                                                         {QStringLiteral("check"), st.integer(8) != 0}});
    }

    QHash<int, QJsonArray> toolRows;
    {
        const bool withStation = hasColumn(QStringLiteral("AKTION_02"), QStringLiteral("STATION"));
        FbStatement st(m_transaction, QStringLiteral("select VAR2, SEQ, TOOL, PROGRAM, BIT%1 from AKTION_02 order by VAR2, SEQ")
                                          .arg(withStation ? QStringLiteral(", STATION") : QString()));
        st.execute();
        while (st.fetch()) {
            const int role = st.integer(1);
            QJsonObject row{{QStringLiteral("role"), role == 1   ? QJsonValue(QStringLiteral("tightening"))
                                                     : role == 2 ? QJsonValue(QStringLiteral("rework"))
                                                                 : QJsonValue(role)},
                            {QStringLiteral("tool"), value(st, 2)},
                            {QStringLiteral("program"), value(st, 3)},
                            {QStringLiteral("socket"), value(st, 4)}};
            if (withStation)
                row.insert(QStringLiteral("station"), value(st, 5));
            toolRows[st.integer(0)].append(row);
        }
    }

    QJsonArray jobs;
    FbStatement st(m_transaction, QStringLiteral("select PART, SHORT, NAME, IMAGE_CRC, EXTENDED from PART "
                                                 "where NODE = 1 order by PART"));
    st.execute();
    while (st.fetch()) {
        const int part = st.integer(0);
        QJsonArray bolts;
        QList<Action> sequence;
        QMap<int, QList<int>> toolRowsOfOperation; // operation -> its VAR2 numbers
        for (const Bolt& bolt : boltsOfJob.value(part)) {
            QJsonObject fields = bolt.fields;
            fields.insert(QStringLiteral("properties"), boltProperties.value(bolt.bolt));
            QJsonArray steps;
            for (const Action& a : actionsOfBolt.value(bolt.bolt)) {
                steps.append(QJsonObject{
                    {QStringLiteral("action"), a.action},
                    {QStringLiteral("name"), a.name},
                    {QStringLiteral("stage"), stageName(a.stage)},
                    {QStringLiteral("stageCode"), a.stage},
                    {QStringLiteral("sequenceNumber"), a.sequenceNumber},
                    {QStringLiteral("operation"), a.operation},
                    {QStringLiteral("description"), a.description},
                    {QStringLiteral("properties"),
                     actionProperties.value(QStringLiteral("%1/%2").arg(bolt.bolt).arg(a.stage))}});
                sequence.append(a);
                if (a.operation != 0 && !toolRowsOfOperation[a.operation].contains(a.toolRows))
                    toolRowsOfOperation[a.operation].append(a.toolRows);
            }
            fields.insert(QStringLiteral("steps"), steps);
            bolts.append(fields);
        }

        QJsonArray jobOperations;
        for (auto it = toolRowsOfOperation.cbegin(); it != toolRowsOfOperation.cend(); ++it) {
            QJsonObject operation = operations.value(it.key(), QJsonObject{{QStringLiteral("operation"), it.key()}});
            QJsonArray tools;
            for (int var2 : it.value())
                for (const QJsonValue& row : toolRows.value(var2))
                    tools.append(row);
            operation.insert(QStringLiteral("tools"), tools);
            jobOperations.append(operation);
        }

        std::stable_sort(sequence.begin(), sequence.end(),
                         [](const Action& a, const Action& b) { return sequenceOrder(a) < sequenceOrder(b); });
        QHash<int, QString> boltNames;
        for (const Bolt& bolt : boltsOfJob.value(part))
            boltNames.insert(bolt.bolt, bolt.fields.value(QStringLiteral("name")).toString());
        QJsonArray steps;
        for (const Action& a : sequence)
            steps.append(QJsonObject{{QStringLiteral("sequenceNumber"), a.sequenceNumber},
                                     {QStringLiteral("bolt"), a.bolt},
                                     {QStringLiteral("boltName"), boltNames.value(a.bolt)},
                                     {QStringLiteral("action"), a.action},
                                     {QStringLiteral("stage"), stageName(a.stage)},
                                     {QStringLiteral("operation"), a.operation}});

        jobs.append(QJsonObject{{QStringLiteral("part"), part},
                                {QStringLiteral("name"), st.text(1).trimmed()},
                                {QStringLiteral("picture"), st.text(2)},
                                {QStringLiteral("pictureState"), value(st, 3)},
                                {QStringLiteral("totalProcessing"), value(st, 4)},
                                {QStringLiteral("properties"), jobProperties.value(part)},
                                {QStringLiteral("bolts"), bolts},
                                {QStringLiteral("operations"), jobOperations},
                                {QStringLiteral("sequence"), steps}});
    }
    return jobs;
}
