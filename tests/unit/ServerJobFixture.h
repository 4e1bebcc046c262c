#pragma once

#include "DelayProxy.h"
#include "FirebirdServer.h"
#include "JobFixture.h"

#include <memory>

// The job fixture with a Firebird server of the test's own (a free port, its own lock folder,
// stopped by its process id); a test without the server package is skipped. A delaying proxy
// in front of it is made by the test that needs one.
class ServerJobTest : public JobTest
{
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        server = std::make_unique<FirebirdServer>(settings.PASSWORD);
        if (!server->failure().isEmpty())
            GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
    }

    void TearDown() override
    {
        JobTest::TearDown();
        proxy.reset();
        server.reset();
    }

    std::unique_ptr<FirebirdServer> server;
    std::unique_ptr<DelayProxy> proxy;
};
