#pragma once

class Prompt;
class QString;

// Process start: single-instance guard, application object, the windows and modules in
// their order, the event loop. Always returns 0.
namespace StartUp {

int run(int argc, char** argv);

// Claims the single-instance guard for the life of the process. When another copy holds
// it, shows the refusal (translated with the language of `programDir`) and answers false.
bool claimSingleInstance(Prompt& prompt, const QString& programDir);

} // namespace StartUp
