#pragma once

#include "firebird/FbConnection.h"
#include "firebird/FbSession.h"
#include "firebird/FbTransaction.h"

#include "firebird/FbStatement.h"

#include <QHash>
#include <QString>
#include <memory>

// The connection's private state; FbTransaction and FbStatement reach the current session
// through it.
struct FbConnection::Impl
{
    explicit Impl(FbConnection& owner)
        : defaultTransaction(owner)
        , auxTransaction(owner)
    {
    }

    QString user;
    QString password;
    std::shared_ptr<TextCodec> codec = std::make_shared<TextCodec>();
    std::shared_ptr<FbSession> session; // null while closed
    FbTransaction defaultTransaction;
    FbTransaction auxTransaction;
    // Statements prepared once per connection (prepared()), by their text.
    QHash<QString, std::shared_ptr<FbStatement>> prepared;
    // FbDatabaseInfo::creationStamp() of the session it was asked on.
    std::weak_ptr<FbSession> stampedSession;
    QByteArray creationStamp;
};
