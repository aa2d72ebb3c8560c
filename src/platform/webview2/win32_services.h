// The built-in service commands this shell implements on Win32: the
// file-dialog service and the window's state queries, as on GTK. Others
// that the access control grants answer "not supported".
#pragma once

#include <windows.h>

#include "bridge/bridge.h"
#include "system/file_dialogs.h"

namespace quillmere::webview2 {

class Win32ServiceCommands final : public bridge::ServiceCommands {
 public:
  // `dialogs_enabled`: whether the file-dialog service was registered.
  Win32ServiceCommands(system::FileDialogs& dialogs, bool dialogs_enabled)
      : dialogs_(dialogs), dialogs_enabled_(dialogs_enabled) {}
  void set_window(HWND window) { window_ = window; }

  std::optional<app::Answer> run(std::string_view name, const nlohmann::json& args) override;

 private:
  std::optional<app::Answer> run_dialog(std::string_view command, const nlohmann::json& args);
  std::optional<app::Answer> run_window(std::string_view command);

  system::FileDialogs& dialogs_;
  bool dialogs_enabled_;
  HWND window_ = nullptr;
};

}  // namespace quillmere::webview2
