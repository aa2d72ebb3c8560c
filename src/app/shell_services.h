// The service commands every desktop shell runs alike. The dialog service
// (dialog.message, .ask, .confirm, .open, .save) reads its arguments and
// answers here; the shell's toolkit only shows the boxes and the dialogs.
// The window's commands (window.title, .is_maximized, …) are the shell's
// own, asked for once it has a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/command_handler.h"
#include "core/result.h"
#include "system/file_dialogs.h"

namespace quillmere::app {

// A successful answer carrying `value`.
Answer resolve(const nlohmann::json& value);

// `args[member]` when it is a string; empty otherwise.
std::string text_member(const nlohmann::json& args, const char* member);

// The file type a dialog call names in `args.filter`: its "name" and the
// strings of its "extensions" array, each in place of Markdown/TXT's when
// given.
system::FileFilter dialog_filter(const nlohmann::json& args);

// The answer to a dialog that chooses a path: the path, null when the
// person cancelled, or a rejection with the failure's message.
Answer path_answer(const Result<std::optional<std::string>>& chosen);

// The buttons of a message box: dialog.message has OK, dialog.ask Yes and
// No, dialog.confirm OK and Cancel.
enum class MessageButtons { kOk, kYesNo, kOkCancel };

class ShellServices {
 public:
  // `dialogs_enabled`: whether the file-dialog service was registered.
  ShellServices(system::FileDialogs& dialogs, bool dialogs_enabled)
      : dialogs_(dialogs), dialogs_enabled_(dialogs_enabled) {}
  virtual ~ShellServices() = default;

  // Runs `name` ("dialog.open"): the dialog service's commands while it is
  // registered, the window's once there is a window. Nothing for any other
  // command, which the bridge then answers as not supported.
  std::optional<Answer> run_service(std::string_view name, const nlohmann::json& args);

 protected:
  virtual bool has_window() const = 0;
  // Shows `text` in a modal box; true when the person chose OK or Yes.
  virtual bool show_message(const std::string& text, MessageButtons buttons) = 0;
  // One of the window's commands, or nothing when this shell has none such.
  virtual std::optional<Answer> run_window(std::string_view command,
                                           const nlohmann::json& args) = 0;

 private:
  std::optional<Answer> run_dialog(std::string_view command, const nlohmann::json& args);

  system::FileDialogs& dialogs_;
  bool dialogs_enabled_;
};

}  // namespace quillmere::app
