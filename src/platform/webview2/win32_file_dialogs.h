// FileDialogs on the common item dialogs (IFileOpenDialog, IFileSaveDialog),
// modal to the main window, with the titles and the replace question every
// shell shows (app/dialog_wording.h).
#pragma once

#include <windows.h>

#include <string>

#include "system/file_dialogs.h"

namespace quillmere::webview2 {

// The filter's patterns as one COMDLG_FILTERSPEC pattern: "*.md;*.txt".
// The item dialogs match them in any letter case.
std::wstring filter_pattern(const system::FileFilter& filter);

// The replace question for the file at `path`.
std::string replace_question(const std::string& path);

class Win32FileDialogs final : public system::FileDialogs {
 public:
  void set_parent(HWND parent) { parent_ = parent; }

  Result<std::optional<std::string>> pick_file(const system::FileFilter& filter) override;
  Result<std::optional<std::string>> save_file(const system::FileFilter& filter,
                                               std::string_view suggested_name) override;
  // A task dialog with one button per answer; closing it or Escape is the
  // cancel answer, which is also the default button.
  size_t ask(const system::Question& question) override;

 private:
  HWND parent_ = nullptr;
};

// A modal box on `parent` with `text` and the title "Quillmere": OK alone,
// or OK and Cancel; true when the person chose OK.
bool show_message_box(HWND parent, const std::string& text, bool with_cancel);

}  // namespace quillmere::webview2
