#pragma once

#include "firebird/FbError.h"

#include <firebird/Interface.h>

// The Firebird entry points of this process and the status vector of one call sequence.
namespace FbApi {
Firebird::IMaster* master();
Firebird::IUtil* util();
// The dispatcher: routes a plain path to the embedded engine, "host:path" to a server.
Firebird::IProvider* provider();
} // namespace FbApi

// Wraps a status object for the OO API with CheckStatusWrapper semantics: the calls
// never throw, check() turns a recorded error into FbError carrying the engine's text,
// SQLCODE and first ISC code.
class FbStatus
{
public:
    FbStatus();
    ~FbStatus();
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;

    Firebird::CheckStatusWrapper* get() { return &m_wrapper; }
    bool failed() const;
    // Throws FbError when the last call failed.
    void check() const;
    FbError error() const;
    void clear() { m_wrapper.init(); }

private:
    Firebird::CheckStatusWrapper m_wrapper;
};
