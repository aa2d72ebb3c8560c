// The program's start-up: registers the file-dialog service and the command
// handler, builds the start-up context on its own thread, builds the
// application and runs its event loop. Ends the process: with status 0 when
// the window closes, 101 when start-up fails.
#pragma once

namespace quillmere::app {

[[noreturn]] void run_application();

#ifdef QUILLMERE_AUTOMATION
// The test program's entry: `automation` lets WebKitWebDriver drive it.
[[noreturn]] void run_application(bool automation);
#endif

}  // namespace quillmere::app
