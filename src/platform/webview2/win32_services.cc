#include "platform/webview2/win32_services.h"

#include "platform/webview2/main_window.h"
#include "platform/webview2/wide_text.h"
#include "platform/webview2/win32_file_dialogs.h"

namespace quillmere::webview2 {

namespace {

using nlohmann::json;

app::Answer resolve(json value) { return app::Answer{true, value.dump()}; }

std::string text_member(const json& args, const char* member) {
  if (!args.is_object()) return {};
  auto found = args.find(member);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

system::FileFilter filter_from(const json& args) {
  system::FileFilter filter{"Markdown/TXT", {"md", "markdown", "txt"}};
  if (!args.is_object()) return filter;
  auto given = args.find("filter");
  if (given == args.end() || !given->is_object()) return filter;
  filter.name = given->value("name", filter.name);
  if (auto extensions = given->find("extensions");
      extensions != given->end() && extensions->is_array()) {
    filter.extensions.clear();
    for (const json& extension : *extensions) {
      if (extension.is_string()) filter.extensions.push_back(extension.get<std::string>());
    }
  }
  return filter;
}

app::Answer path_answer(const Result<std::optional<std::string>>& chosen) {
  if (!chosen) return app::reject_with(chosen.error());
  return chosen.value() ? resolve(*chosen.value()) : resolve(nullptr);
}

}  // namespace

std::optional<app::Answer> Win32ServiceCommands::run(std::string_view name, const json& args) {
  size_t dot = name.find('.');
  std::string_view service = name.substr(0, dot);
  std::string_view command = name.substr(dot + 1);
  if (service == "dialog" && dialogs_enabled_) return run_dialog(command, args);
  if (service == "window" && window_ != nullptr) return run_window(command);
  return std::nullopt;
}

std::optional<app::Answer> Win32ServiceCommands::run_dialog(std::string_view command,
                                                            const json& args) {
  if (command == "message") {
    show_message_box(window_, text_member(args, "message"), false);
    return resolve(nullptr);
  }
  if (command == "ask" || command == "confirm") {
    return resolve(show_message_box(window_, text_member(args, "message"), true));
  }
  if (command == "open") return path_answer(dialogs_.pick_file(filter_from(args)));
  if (command == "save") {
    std::string name = text_member(args, "default_name");
    return path_answer(dialogs_.save_file(filter_from(args), name.empty() ? "untitled.md" : name));
  }
  return std::nullopt;
}

std::optional<app::Answer> Win32ServiceCommands::run_window(std::string_view command) {
  HWND window = window_;
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  UINT dpi = GetDpiForWindow(window);
  // In logical pixels, as the configuration gives them.
  auto size_of = [dpi](const RECT& area) {
    return json{{"width", MulDiv(area.right - area.left, USER_DEFAULT_SCREEN_DPI, dpi)},
                {"height", MulDiv(area.bottom - area.top, USER_DEFAULT_SCREEN_DPI, dpi)}};
  };
  if (command == "title") {
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(window, title.data(),
                                                    static_cast<int>(title.size()))));
    return resolve(utf8_from_wide(title));
  }
  if (command == "inner_size") {
    RECT area;
    GetClientRect(window, &area);
    return resolve(size_of(area));
  }
  if (command == "outer_size") {
    RECT area;
    GetWindowRect(window, &area);
    return resolve(size_of(area));
  }
  if (command == "scale_factor") return resolve(static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI);
  if (command == "is_maximized") return resolve(IsZoomed(window) != FALSE);
  if (command == "is_minimized") return resolve(IsIconic(window) != FALSE);
  if (command == "is_fullscreen") return resolve(false);
  if (command == "is_focused") return resolve(GetForegroundWindow() == window);
  if (command == "is_visible") return resolve(IsWindowVisible(window) != FALSE);
  if (command == "is_decorated") return resolve((style & WS_CAPTION) == WS_CAPTION);
  if (command == "is_resizable") return resolve((style & WS_THICKFRAME) != 0);
  if (command == "is_maximizable") return resolve((style & WS_MAXIMIZEBOX) != 0);
  if (command == "is_minimizable") return resolve((style & WS_MINIMIZEBOX) != 0);
  if (command == "is_closable" || command == "is_enabled") return resolve(IsWindowEnabled(window) != FALSE);
  if (command == "toggle_maximize") {
    ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_MAXIMIZE);
    return resolve(nullptr);
  }
  return std::nullopt;
}

}  // namespace quillmere::webview2
