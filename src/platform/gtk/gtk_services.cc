/*
 * Shows modal message boxes and answers window commands by calling GTK on the window in `window_`.
 * A command is matched by name, one comparison after another; `toggle_maximize` and `set_title`
 * act on the window and answer with null, the others only report. An unmatched name gives no
 * answer at all, which the caller can tell from a null one.
 */
#include "platform/gtk/gtk_services.h"

#include <gtk/gtk.h>

namespace quillmere::gtk {

using app::resolve;
using nlohmann::json;

bool GtkServiceCommands::show_message(const std::string& text, app::MessageButtons buttons) {
  // Any value besides kYesNo and kOkCancel gets a lone OK button.
  GtkButtonsType shown = buttons == app::MessageButtons::kYesNo      ? GTK_BUTTONS_YES_NO
                         : buttons == app::MessageButtons::kOkCancel ? GTK_BUTTONS_OK_CANCEL
                                                                     : GTK_BUTTONS_OK;
  // The "%s" keeps percent signs in `text` from being read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(window_, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, shown,
                                             "%s", text.c_str());
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Closing the box gives GTK_RESPONSE_DELETE_EVENT, so even an OK-only box can return false.
  return response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
}

std::optional<app::Answer> GtkServiceCommands::run_window(std::string_view command,
                                                          const json& args) {
  GtkWindow* window = window_;
  auto size_of = [](int width, int height) { return json{{"width", width}, {"height", height}}; };
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // No GdkWindow exists before the widget is realized; the empty state then makes is_minimized and
  // is_fullscreen answer false.
  GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState(0);
  if (command == "title") {
    const char* title = gtk_window_get_title(window);
    return resolve(title ? title : "");
  }
  if (command == "inner_size") {
    // The child's allocation is the content area; without a child the window's own stands in.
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
    // Both calls are requests to the window manager, so is_maximized may still report the old
    // state right afterwards.
    if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
    else gtk_window_maximize(window);
    return resolve(nullptr);
  }
  if (command == "set_title") {
    gtk_window_set_title(window, app::text_member(args, "value").c_str());
    return resolve(nullptr);
  }
  return std::nullopt;
}

}  // namespace quillmere::gtk
