#pragma once

#include <QString>

class FbTransaction;

// A statement text run once, the way a script runs most of its statements: prepared,
// executed and freed at once, without reading its parameter and column descriptions.
namespace FbImmediate {

// Prepares `sql` in the transaction (which must be active) and, when it is an INSERT,
// UPDATE, DELETE, a data definition or SET GENERATOR without parameters and without
// rows to return, executes it as FbStatement::execute() would (counted, the transaction's
// work marked) and answers true. Any other statement is not executed (false): the caller
// runs it through FbStatement. Throws FbError when the engine refuses the text or its
// execution. An INSERT, UPDATE or DELETE whose words show that it returns nothing is
// handed to the engine in one call (it is counted and marks the work also when the
// engine refuses it).
bool runPlain(FbTransaction& transaction, const QString& sql);

} // namespace FbImmediate
