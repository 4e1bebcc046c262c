#pragma once

#include "db/FbSession.h"
#include "db/FbTransaction.h"

#include <memory>

struct FbTransaction::Impl
{
    std::shared_ptr<FbTxState> state = std::make_shared<FbTxState>();
};
