// The built-in service commands this shell implements on GTK: the
// file-dialog service (app/shell_services.h) with GTK's message boxes, and
// the window's state queries. Others that the access control grants answer
// "not supported".
#pragma once

#include "bridge/bridge.h"
#include "app/shell_services.h"

typedef struct _GtkWindow GtkWindow;

namespace quillmere::gtk {

class GtkServiceCommands final : public bridge::ServiceCommands, app::ShellServices {
 public:
  using ShellServices::ShellServices;
  void set_window(GtkWindow* window) { window_ = window; }

  std::optional<app::Answer> run(std::string_view name, const nlohmann::json& args) override {
    return run_service(name, args);
  }

 private:
  bool has_window() const override { return window_ != nullptr; }
  bool show_message(const std::string& text, app::MessageButtons buttons) override;
  std::optional<app::Answer> run_window(std::string_view command, const nlohmann::json& args) override;

  GtkWindow* window_ = nullptr;
};

}  // namespace quillmere::gtk
