#include "platform/gtk/gtk_file_dialogs.h"

#include <gtk/gtk.h>

#include <cctype>
#include <memory>

#include "app/dialog_wording.h"
#include "system/save_name.h"

namespace quillmere::gtk {

namespace {

using app::kNotAPath;

GtkFileFilter* make_filter(const system::FileFilter& filter) {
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

// Asks whether to replace the existing file `path`, in the page's language.
// Cancel is the default, so a stray Return keeps the file.
bool confirm_replace(GtkWindow* parent, const std::string& path) {
  char* name = g_path_get_basename(path.c_str());
  char* display_name = g_filename_display_name(name);
  auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* dialog = gtk_message_dialog_new(parent, flags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "%s", app::replace_question(display_name).c_str());
  g_free(display_name);
  g_free(name);
  gtk_window_set_title(GTK_WINDOW(dialog), app::kReplaceDialogTitle);
  // GTK names a question dialog "Question" for assistive technology; the
  // title says what it is about, in the page's language.
  atk_object_set_name(gtk_widget_get_accessible(dialog), app::kReplaceDialogTitle);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), app::kCancelLabel, GTK_RESPONSE_CANCEL,
                         app::kReplaceLabel, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_ACCEPT;
}

// Tearing the chooser's widgets down takes tens of milliseconds, and the
// page waits for the answer meanwhile: the chooser is hidden at once and
// destroyed once the loop is idle, after the answer has gone.
struct ChooserDeleter {
  void operator()(GtkFileChooserNative* chooser) const {
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser));
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
          gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(data));
          g_object_unref(data);
          return G_SOURCE_REMOVE;
        },
        chooser, nullptr);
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

Result<std::optional<std::string>> GtkFileDialogs::pick_file(const system::FileFilter& filter) {
  Chooser chooser(gtk_file_chooser_native_new(app::kOpenDialogTitle, parent_,
                                              GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser.get()), FALSE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser.get()), FALSE);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser.get()), make_filter(filter));
  return run_chooser(chooser.get());
}

Result<std::optional<std::string>> GtkFileDialogs::save_file(const system::FileFilter& filter,
                                                             std::string_view suggested_name) {
  Chooser chooser(gtk_file_chooser_native_new(app::kSaveDialogTitle, parent_,
                                              GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser.get()), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser.get()), FALSE);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser.get()), make_filter(filter));
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser.get()),
                                    std::string(suggested_name).c_str());
  Result<std::optional<std::string>> chosen = run_chooser(chooser.get());
  if (!chosen || !chosen.value() || filter.extensions.empty()) return chosen;
  const std::string& typed = *chosen.value();
  std::string completed = system::with_default_extension(typed, filter.extensions.front());
  // The chooser asked about the typed name; the completed one is what will
  // be replaced, so it gets the same question.
  if (completed != typed && g_file_test(completed.c_str(), G_FILE_TEST_EXISTS)) {
    chooser.reset();
    if (!confirm_replace(parent_, completed)) return std::optional<std::string>();
  }
  return std::optional<std::string>(std::move(completed));
}

}  // namespace quillmere::gtk

namespace quillmere::gtk {

// The answers are buttons with response ids 0, 1, …; Escape or the close
// button gives GTK_RESPONSE_DELETE_EVENT, which stands for `cancel`. The
// cancel answer is the default, so a stray Return changes nothing.
size_t GtkFileDialogs::ask(const system::Question& question) {
  auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* dialog = gtk_message_dialog_new(parent_, flags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "%s", question.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), app::kQuestionTitle);
  atk_object_set_name(gtk_widget_get_accessible(dialog), question.text.c_str());
  for (size_t i = 0; i < question.answers.size(); ++i) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), question.answers[i].c_str(), static_cast<gint>(i));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), static_cast<gint>(question.cancel));
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (response < 0 || static_cast<size_t>(response) >= question.answers.size()) return question.cancel;
  return static_cast<size_t>(response);
}

}  // namespace quillmere::gtk
