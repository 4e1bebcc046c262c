#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class FbTransaction;

// Two dumps of the tables (dumpTables) are equal; when not, the rows that differ are named
// with their table.
::testing::AssertionResult sameTableRows(const QMap<QString, QStringList>& actual,
                                         const QMap<QString, QStringList>& expected);

// The values of the database's own generators (they do not go back with a rollback).
QMap<QString, qint64> generatorValues(FbTransaction& transaction);

// The seed of a random walk: OGE_RANDOM_SEED repeats a walk whose seed a failed run printed,
// otherwise a new one; printed either way.
unsigned randomWalkSeed();
