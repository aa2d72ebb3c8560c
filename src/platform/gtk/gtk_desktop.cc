/*
 * Converts a path to a URI for GTK to open, reporting either step's error as text.
 */
#include "platform/gtk/gtk_desktop.h"

#include <gtk/gtk.h>

namespace quillmere::gtk {

Status show_file_on_desktop(GtkWindow* parent, const std::string& path) {
  GError* error = nullptr;
  char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri != nullptr) {
    gtk_show_uri_on_window(parent, uri, GDK_CURRENT_TIME, &error);
    g_free(uri);
  }
  if (error == nullptr) return ok();
  // Copied first, since g_error_free releases the message.
  std::string message = error->message;
  g_error_free(error);
  return fail(std::move(message));
}

}  // namespace quillmere::gtk
