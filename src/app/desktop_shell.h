// The desktop shell as start-up sees it, whatever its toolkit: built from
// the builder and the start-up context by the one backend the program
// links, it runs the event loop with the configured window until that
// closes.
//
// What every shell settles the same way before its toolkit starts is here
// too (start_shell), so the backends keep only their toolkit's calls.
#pragma once

#include <memory>
#include <string>

#include "app/application_builder.h"
#include "app/command_handler.h"
#include "app/startup_context.h"
#include "core/result.h"
#include "documents/document_link.h"

namespace quillmere::app {

struct ShellOptions {
  // Lets WebKitWebDriver drive the window. Only the test program sets it;
  // the WebView2 shell has no such switch and ignores it.
  bool automation = false;
};

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;

  // Runs the event loop on this thread; creates the window when the loop
  // starts. Gives the exit status once the window has closed: 0, or 101
  // when the window or its web view could not be made.
  virtual int run() = 0;
};

// What a shell starts from: the builder and the context it was given, and
// what follows from them.
struct ShellStart {
  ApplicationBuilder builder;
  StartupContext context;
  std::string start_url;   // the page the window loads first
  std::string app_origin;  // the origin the navigation rules and the bridge trust
  bool dialogs_enabled = false;  // whether the file-dialog service was registered

  // The builder's document commands, for the bridge. Unless the builder set
  // how, a preview's link to a local document goes to `hand_over` (the
  // desktop's handler) once it names a document near the chosen ones.
  DocumentCommands bridge_commands(documents::HandToDesktop hand_over) const;
};

// Builds the shell; defined by the backend the program links
// (platform/gtk/shell.cc, platform/webview2/shell.cc). GTK opens the
// display and prepares the web runtime, the app scheme and the bridge, and
// fails, with a description, when there is no display. WebView2 loads the
// WebView2 loader and checks for the runtime; without one, a message box
// titled "Quillmere" says what is missing and where to get it, and the
// build fails (start-up ends with 101).
Result<std::unique_ptr<DesktopShell>> build_application(ApplicationBuilder builder,
                                                        StartupContext context,
                                                        ShellOptions options);

// Fails, with a description, when the two cannot make a shell: no window
// configured, or no command handler installed. The page comes from the
// app's own origin, or with `from_dev_server` from the development server
// the configuration names.
Result<ShellStart> start_shell(ApplicationBuilder builder, StartupContext context,
                               bool from_dev_server = false);

}  // namespace quillmere::app
