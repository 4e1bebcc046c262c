/*
 * Maps the engine's reading of a prepared statement onto the session transaction. COMMIT becomes a
 * retaining commit and ROLLBACK a retaining rollback, so the transaction stays open. SET
 * TRANSACTION throws an FbError, and any other statement is left alone.
 */
#include "script/TransactionControl.h"

#include "base/Translation.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

bool TransactionControl::runInstead(const FbStatement& statement, FbTransaction& transaction)
{
    switch (statement.transactionEffect()) {
    case FbStatement::TransactionEffect::None:
        return false;
    case FbStatement::TransactionEffect::Commits:
        transaction.commitRetaining();
        return true;
    case FbStatement::TransactionEffect::RollsBack:
        transaction.rollbackRetaining();
        return true;
    case FbStatement::TransactionEffect::StartsTransaction:
        break;
    }
    throw FbError(_("SET TRANSACTION is not supported: statements run in the transaction of the open "
                    "database, which stays open (COMMIT and ROLLBACK keep it open)."));
}
