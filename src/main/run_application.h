// The program's start-up: reads the command line, registers the file-dialog
// service and the command handler, builds the start-up context on its own
// thread, builds the application and runs its event loop. Ends the process:
// with status 0 when the window closes or after --version and --help, 2 on
// a command line it refuses, 101 when start-up fails.
#pragma once

namespace quillmere::main {

// `argv` as main() got it. The test program (built with
// QUILLMERE_AUTOMATION) also takes --automation, which lets WebKitWebDriver
// drive it.
[[noreturn]] void run_application(int argc, char** argv);

}  // namespace quillmere::main
