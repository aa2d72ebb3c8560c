/*
 * Routes a command by the part of its name before the first dot, then reads the JSON arguments and
 * calls the shell's virtual methods or the file dialogs. Dialog commands depend on a flag fixed at
 * construction, while has_window() is asked again on each window call. An empty optional means the
 * command is unknown here, which differs from a rejected Answer.
 */
#include "app/shell_services.h"

namespace quillmere::app {

using nlohmann::json;

Answer resolve(const json& value) { return Answer{true, value.dump()}; }

std::string text_member(const json& args, const char* member) {
  if (!args.is_object()) return {};
  auto found = args.find(member);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

system::FileFilter dialog_filter(const json& args) {
  system::FileFilter filter{"Markdown/TXT", {"md", "markdown", "txt"}};
  if (!args.is_object()) return filter;
  auto given = args.find("filter");
  if (given == args.end() || !given->is_object()) return filter;
  filter.name = given->value("name", filter.name);
  if (auto extensions = given->find("extensions");
      extensions != given->end() && extensions->is_array()) {
    // A given array replaces the defaults even when it holds no strings: ["png", 3] leaves only
    // "png", and [] leaves no extensions at all.
    filter.extensions.clear();
    for (const json& extension : *extensions) {
      if (extension.is_string()) filter.extensions.push_back(extension.get<std::string>());
    }
  }
  return filter;
}

Answer path_answer(const Result<std::optional<std::string>>& chosen) {
  if (!chosen) return reject_with(chosen.error());
  return chosen.value() ? resolve(*chosen.value()) : resolve(nullptr);
}

std::optional<Answer> ShellServices::run_service(std::string_view name, const json& args) {
  // Without a dot, `dot` is npos and dot + 1 wraps to 0, so both parts are the whole name:
  // "dialog" becomes service "dialog", command "dialog", which run_dialog() does not know.
  size_t dot = name.find('.');
  std::string_view service = name.substr(0, dot);
  std::string_view command = name.substr(dot + 1);
  if (service == "dialog" && dialogs_enabled_) return run_dialog(command, args);
  if (service == "window" && has_window()) return run_window(command, args);
  return std::nullopt;
}

std::optional<Answer> ShellServices::run_dialog(std::string_view command, const json& args) {
  if (command == "message") {
    show_message(text_member(args, "message"), MessageButtons::kOk);
    return resolve(nullptr);
  }
  if (command == "ask" || command == "confirm") {
    MessageButtons buttons = command == "ask" ? MessageButtons::kYesNo : MessageButtons::kOkCancel;
    return resolve(show_message(text_member(args, "message"), buttons));
  }
  if (command == "open") return path_answer(dialogs_.pick_file(dialog_filter(args)));
  if (command == "save") {
    std::string name = text_member(args, "default_name");
    // A missing, non-string or empty default_name reaches this point as an empty string, so all
    // three get the fallback.
    return path_answer(dialogs_.save_file(dialog_filter(args), name.empty() ? "untitled.md" : name));
  }
  return std::nullopt;
}

}  // namespace quillmere::app
