#pragma once

// Process start: single-instance guard, application object, the windows and modules in
// their order, the event loop. Always returns 0.
namespace StartUp {
int run(int argc, char** argv);
}
