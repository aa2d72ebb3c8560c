// The desktop shell on Win32 and Microsoft Edge WebView2
// (app/desktop_shell.h).
#pragma once

#include <memory>

#include "app/desktop_shell.h"

namespace quillmere::webview2 {

// Loads the WebView2 loader and checks for the runtime. Without one, a
// message box titled "Quillmere" says what is missing and where to get it,
// and the build fails (start-up ends with 101).
Result<std::unique_ptr<app::DesktopShell>> build_application(app::ApplicationBuilder builder,
                                                             app::StartupContext context,
                                                             app::ShellOptions options);

}  // namespace quillmere::webview2
