/*
 * Compares table dumps with a readable difference, reads the values of user generators, and picks
 * a random seed that can be repeated, for undo tests.
 */
#include "UndoChecks.h"

#include "firebird/FbStatement.h"

#include <QByteArray>

#include <iostream>
#include <random>

::testing::AssertionResult sameTableRows(const QMap<QString, QStringList>& actual,
                                         const QMap<QString, QStringList>& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    // The keys of both maps are walked, so a table present on one side only shows all of its rows
    // as differences.
    for (const QString& table : actual.keys() + expected.keys()) {
        const QStringList a = actual.value(table), e = expected.value(table);
        if (a == e)
            continue;
        for (const QString& row : a)
            if (!e.contains(row))
                failure << "\n  " << table.toStdString() << " now only: " << row.toStdString();
        for (const QString& row : e)
            if (!a.contains(row))
                failure << "\n  " << table.toStdString() << " expected only: " << row.toStdString();
    }
    return failure;
}

QMap<QString, qint64> generatorValues(FbTransaction& transaction)
{
    // The catalogue statement lives in its own scope, so it is destroyed before the per-generator
    // statements run in the same transaction.
    QStringList names;
    {
        FbStatement st(transaction,
                       QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        st.execute();
        while (st.fetch())
            names << st.text(0);
    }
    QMap<QString, qint64> values;
    for (const QString& name : names) {
        // Names read from the database's own catalogue, not typed by anybody.
        FbStatement st(transaction, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(name));
        st.execute();
        // gen_id with a step of 0 reads the current value without advancing the generator.
        if (st.fetch())
            values.insert(name, st.value(0).toLongLong());
    }
    return values;
}

unsigned randomWalkSeed()
{
    const QByteArray given = qgetenv("OGE_RANDOM_SEED");
    // An unset or empty variable takes a fresh random seed; a value that is not a number gives 0
    // from toUInt().
    const unsigned seed = given.isEmpty() ? std::random_device{}() : given.toUInt();
    // std::endl flushes, so even a run that later crashes leaves the seed behind to repeat the
    // walk through OGE_RANDOM_SEED.
    std::cout << "random walk seed " << seed << std::endl;
    return seed;
}
