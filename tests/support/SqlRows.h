#pragma once

#include <QStringList>
#include <QVariantList>

class FbTransaction;

// The rows a query gives, for checks: one line a row, its values joined by '|', null as
// "<null>".
//
//   EXPECT_EQ(sqlRows(tr, "select TOOL, NAME from TOOL where TYP = ?", {20}), QStringList{"1|S1"});
QStringList sqlRows(FbTransaction& transaction, const QString& sql, const QVariantList& params = {});
