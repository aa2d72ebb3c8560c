// The desktop shell on GTK 3 and WebKitGTK: builds the application from the
// builder and the start-up context, then runs the event loop with the
// configured window until it closes.
#pragma once

#include <memory>

#include "app/application_builder.h"
#include "app/startup_context.h"
#include "core/result.h"

namespace quillmere::gtk {

struct ShellOptions {
  // Lets WebKitWebDriver drive the window. Only the test program sets it.
  bool automation = false;
};

// The file-dialog service: its Open, Save and message-box commands and the
// page script that routes window.alert and window.confirm to it.
app::ServiceRegistration file_dialog_service();

class Application {
 public:
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop on this thread; creates the windows when the loop
  // starts. Gives the exit status once the last window has closed.
  int run();

  struct State;

 private:
  explicit Application(std::unique_ptr<State> state);
  friend Result<std::unique_ptr<Application>> build_application(app::ApplicationBuilder,
                                                                app::StartupContext, ShellOptions);
  std::unique_ptr<State> state_;
};

// Opens the display and prepares the web runtime, the app scheme and the
// bridge. Fails, with a description, when there is no display.
Result<std::unique_ptr<Application>> build_application(app::ApplicationBuilder builder,
                                                       app::StartupContext context,
                                                       ShellOptions options);

}  // namespace quillmere::gtk
