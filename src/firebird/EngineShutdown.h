#pragma once

// The orderly end of the engine in a program's process.
//
// The client library ends the engine from its exit handler when the program has not done
// it before: after main has returned, with the program's objects half destroyed and its
// other threads still running. The embedded engine's teardown (the attachments still
// there, its own threads, the shared lock table of the Classic mode) then waits on engine
// locks from inside exit(), and a process can stay there for good. Programs therefore end
// the engine themselves, at the end of main: their connections closed first, then the
// engine shut down while the process is whole, with a time limit.
//
//   int code = app.exec();
//   ... every connection closed (the objects that own them destroyed) ...
//   return EngineShutdown::finish(code);
namespace FbApi {
// Whether this process has asked for the engine's dispatcher, i.e. may have started the engine.
bool engineReached();
} // namespace FbApi

namespace EngineShutdown {

// Shuts the engine down: ends the attachments still open (their transactions rolled back)
// and the engine's threads, waiting at most `timeoutMs`. Nothing to do, and true, when this
// process never called the engine. False when the engine did not finish in time or
// reported an error; later calls do nothing and answer the first result.
bool run(int timeoutMs = 20000);

// For the end of main: run(), then the program's exit code. When the engine could not be
// shut down, the standard streams are flushed and the process ends at once with `code`
// instead of waiting in the exit handler.
int finish(int code, int timeoutMs = 20000);

} // namespace EngineShutdown
