#include "firebird/EngineShutdown.h"

#include "firebird/FbStatus.h"

#include <ibase.h>

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace EngineShutdown {

bool run(int timeoutMs)
{
    static std::once_flag once;
    static bool result = true;
    std::call_once(once, [timeoutMs] {
        // A process that never reached the engine has nothing to end (and loading it only to
        // end it would cost its start-up).
        if (!FbApi::engineReached())
            return;
        result = fb_shutdown(static_cast<unsigned>(timeoutMs > 0 ? timeoutMs : 0), fb_shutrsn_app_stopped) == 0;
        if (!result)
            std::fprintf(stderr, "the database engine did not shut down within %d ms\n", timeoutMs);
    });
    return result;
}

int finish(int code, int timeoutMs)
{
    if (run(timeoutMs))
        return code;
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

} // namespace EngineShutdown
