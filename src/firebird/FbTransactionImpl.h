/*
 * Private data of FbTransaction: one shared FbTxState, made with each Impl.
 */
#pragma once

#include "firebird/FbSession.h"
#include "firebird/FbTransaction.h"

#include <memory>

struct FbTransaction::Impl
{
    std::shared_ptr<FbTxState> state = std::make_shared<FbTxState>();
};
