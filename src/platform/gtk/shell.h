// The desktop shell on GTK 3 and WebKitGTK (app/desktop_shell.h).
#pragma once

#include <memory>

#include "app/desktop_shell.h"

namespace quillmere::gtk {

// Opens the display and prepares the web runtime, the app scheme and the
// bridge. Fails, with a description, when there is no display.
Result<std::unique_ptr<app::DesktopShell>> build_application(app::ApplicationBuilder builder,
                                                             app::StartupContext context,
                                                             app::ShellOptions options);

}  // namespace quillmere::gtk
