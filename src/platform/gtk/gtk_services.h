// The built-in service commands this shell implements on GTK: the
// file-dialog service and the window's state queries. Others that the
// access control grants answer "not supported".
#pragma once

#include "bridge/bridge.h"
#include "system/file_dialogs.h"

typedef struct _GtkWindow GtkWindow;

namespace quillmere::gtk {

class GtkServiceCommands final : public bridge::ServiceCommands {
 public:
  // `dialogs_enabled`: whether the file-dialog service was registered.
  GtkServiceCommands(system::FileDialogs& dialogs, bool dialogs_enabled)
      : dialogs_(dialogs), dialogs_enabled_(dialogs_enabled) {}
  void set_window(GtkWindow* window) { window_ = window; }

  std::optional<app::Answer> run(std::string_view name, const nlohmann::json& args) override;

 private:
  std::optional<app::Answer> run_dialog(std::string_view command, const nlohmann::json& args);
  std::optional<app::Answer> run_window(std::string_view command, const nlohmann::json& args);

  system::FileDialogs& dialogs_;
  bool dialogs_enabled_;
  GtkWindow* window_ = nullptr;
};

}  // namespace quillmere::gtk
