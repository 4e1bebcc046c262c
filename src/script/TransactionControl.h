#pragma once

class FbStatement;
class FbTransaction;

// Typed statements and script statements run in the session's main transaction, which
// must stay open: a COMMIT, ROLLBACK or SET TRANSACTION sent to the engine as written would
// end or replace it behind the session's back, and every later statement would fail.
// The engine's own reading of the prepared statement decides, so comments and unusual
// spellings are recognised as well.
class TransactionControl
{
public:
    // When `statement` controls the transaction, acts instead of executing it and answers
    // true: COMMIT commits `transaction` keeping it open, ROLLBACK rolls it back keeping it
    // open, SET TRANSACTION is refused with an FbError that says why. Any other statement
    // is left alone (not executed) and the answer is false.
    static bool runInstead(const FbStatement& statement, FbTransaction& transaction);
};
