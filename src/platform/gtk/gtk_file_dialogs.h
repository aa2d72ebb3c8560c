// FileDialogs on GTK 3: native-chooser Open and Save dialogs, modal to the
// app window, run in their own nested loop while the calling command waits.
// Questions are message dialogs with one button per answer.
// The Save dialog asks before replacing a file, also when completing the
// typed name with the default extension turns it into an existing file.
#pragma once

#include "system/file_dialogs.h"

typedef struct _GtkWindow GtkWindow;

namespace quillmere::gtk {

class GtkFileDialogs final : public system::FileDialogs {
 public:
  // `parent` may be null until the window exists.
  explicit GtkFileDialogs(GtkWindow* parent = nullptr) : parent_(parent) {}
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  Result<std::optional<std::string>> pick_file(const system::FileFilter& filter) override;
  Result<std::optional<std::string>> save_file(const system::FileFilter& filter,
                                               std::string_view suggested_name) override;
  size_t ask(const system::Question& question) override;

 private:
  GtkWindow* parent_;
};

// The GTK glob that matches `extension` in any ASCII letter case: "md"
// gives "*.[mM][dD]". GTK's own globs are case-sensitive.
std::string case_insensitive_glob(std::string_view extension);

}  // namespace quillmere::gtk
