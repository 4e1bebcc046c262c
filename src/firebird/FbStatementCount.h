#pragma once

#include <QtGlobal>

// How many statements this process has executed (FbStatement::execute), for measurements
// and tests that count the statements of a path.
quint64 fbStatementExecutions();
// Counts one execution that did not go through FbStatement (FbImmediate).
void countFbStatementExecution();
