#include "platform/gtk/gtk_file_dialogs.h"

#include <gtk/gtk.h>

#include <cctype>
#include <memory>

namespace quillmere::gtk {

namespace {

constexpr const char* kNotAPath = "URL is not a valid path";

GtkFileFilter* make_filter(const FileFilter& filter) {
  GtkFileFilter* gtk_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
  for (const std::string& extension : filter.extensions) {
    gtk_file_filter_add_pattern(gtk_filter, case_insensitive_glob(extension).c_str());
  }
  return gtk_filter;
}

// Runs the chooser and reads its one answer.
Result<std::optional<std::string>> run_chooser(GtkFileChooserNative* chooser) {
  gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser));
  if (response != GTK_RESPONSE_ACCEPT) return std::optional<std::string>();
  GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser));
  if (file == nullptr) return fail(kNotAPath);
  char* path = g_file_get_path(file);
  g_object_unref(file);
  if (path == nullptr) return fail(kNotAPath);
  std::string chosen(path);
  g_free(path);
  return std::optional<std::string>(std::move(chosen));
}

struct ChooserDeleter {
  void operator()(GtkFileChooserNative* chooser) const {
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
    g_object_unref(chooser);
  }
};
using Chooser = std::unique_ptr<GtkFileChooserNative, ChooserDeleter>;

}  // namespace

std::string case_insensitive_glob(std::string_view extension) {
  std::string glob = "*.";
  for (char c : extension) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(u));
      glob += static_cast<char>(std::toupper(u));
      glob += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      glob += '[';
      glob += c;
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

std::string with_default_extension(std::string name, std::string_view default_extension) {
  size_t slash = name.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  bool has_extension = dot != std::string::npos && dot > base && dot + 1 < name.size();
  if (!has_extension && !default_extension.empty()) {
    if (!name.empty() && name.back() == '.') name.pop_back();
    name += '.';
    name += default_extension;
  }
  return name;
}

Result<std::optional<std::string>> GtkFileDialogs::pick_file(const FileFilter& filter) {
  Chooser chooser(gtk_file_chooser_native_new(nullptr, parent_, GTK_FILE_CHOOSER_ACTION_OPEN,
                                              nullptr, nullptr));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser.get()), FALSE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser.get()), FALSE);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser.get()), make_filter(filter));
  return run_chooser(chooser.get());
}

Result<std::optional<std::string>> GtkFileDialogs::save_file(const FileFilter& filter,
                                                             std::string_view suggested_name) {
  Chooser chooser(gtk_file_chooser_native_new(nullptr, parent_, GTK_FILE_CHOOSER_ACTION_SAVE,
                                              nullptr, nullptr));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser.get()), FALSE);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser.get()), make_filter(filter));
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser.get()),
                                    std::string(suggested_name).c_str());
  Result<std::optional<std::string>> chosen = run_chooser(chooser.get());
  if (!chosen || !chosen.value() || filter.extensions.empty()) return chosen;
  return std::optional<std::string>(
      with_default_extension(std::move(*chosen.value()), filter.extensions.front()));
}

}  // namespace quillmere::gtk
