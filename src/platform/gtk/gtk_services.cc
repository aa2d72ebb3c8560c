#include "platform/gtk/gtk_services.h"

#include <gtk/gtk.h>

namespace quillmere::gtk {

namespace {

using nlohmann::json;

app::Answer resolve(json value) { return app::Answer{true, value.dump()}; }

std::string text_member(const json& args, const char* member) {
  if (!args.is_object()) return {};
  auto found = args.find(member);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A message box; true when the user accepted it.
bool show_message(GtkWindow* parent, const std::string& text, GtkButtonsType buttons) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, buttons,
                                             "%s", text.c_str());
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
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

std::optional<app::Answer> GtkServiceCommands::run(std::string_view name, const json& args) {
  size_t dot = name.find('.');
  std::string_view service = name.substr(0, dot);
  std::string_view command = name.substr(dot + 1);
  if (service == "dialog" && dialogs_enabled_) return run_dialog(command, args);
  if (service == "window" && window_ != nullptr) return run_window(command, args);
  return std::nullopt;
}

std::optional<app::Answer> GtkServiceCommands::run_dialog(std::string_view command,
                                                          const json& args) {
  if (command == "message") {
    show_message(window_, text_member(args, "message"), GTK_BUTTONS_OK);
    return resolve(nullptr);
  }
  if (command == "ask" || command == "confirm") {
    GtkButtonsType buttons = command == "ask" ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK_CANCEL;
    return resolve(show_message(window_, text_member(args, "message"), buttons));
  }
  if (command == "open") return path_answer(dialogs_.pick_file(filter_from(args)));
  if (command == "save") {
    std::string name = text_member(args, "default_name");
    return path_answer(dialogs_.save_file(filter_from(args), name.empty() ? "untitled.md" : name));
  }
  return std::nullopt;
}

std::optional<app::Answer> GtkServiceCommands::run_window(std::string_view command,
                                                          const json& args) {
  GtkWindow* window = window_;
  auto size_of = [](int width, int height) { return json{{"width", width}, {"height", height}}; };
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState(0);
  if (command == "title") {
    const char* title = gtk_window_get_title(window);
    return resolve(title ? title : "");
  }
  if (command == "inner_size") {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    GtkAllocation area;
    gtk_widget_get_allocation(child ? child : GTK_WIDGET(window), &area);
    return resolve(size_of(area.width, area.height));
  }
  if (command == "outer_size") {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return resolve(size_of(width, height));
  }
  if (command == "scale_factor") return resolve(gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  if (command == "is_maximized") return resolve(gtk_window_is_maximized(window) != FALSE);
  if (command == "is_minimized") return resolve((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  if (command == "is_fullscreen") return resolve((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  if (command == "is_focused") return resolve(gtk_window_is_active(window) != FALSE);
  if (command == "is_visible") return resolve(gtk_widget_is_visible(GTK_WIDGET(window)) != FALSE);
  if (command == "is_decorated") return resolve(gtk_window_get_decorated(window) != FALSE);
  if (command == "is_resizable") return resolve(gtk_window_get_resizable(window) != FALSE);
  if (command == "is_closable") return resolve(gtk_window_get_deletable(window) != FALSE);
  if (command == "is_maximizable" || command == "is_minimizable" || command == "is_enabled") {
    return resolve(true);
  }
  if (command == "toggle_maximize") {
    if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
    else gtk_window_maximize(window);
    return resolve(nullptr);
  }
  if (command == "set_title") {
    gtk_window_set_title(window, text_member(args, "value").c_str());
    return resolve(nullptr);
  }
  return std::nullopt;
}

}  // namespace quillmere::gtk
