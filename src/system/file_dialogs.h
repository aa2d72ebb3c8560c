// FileDialogs: the native Open and Save dialogs, behind a toolkit-neutral
// interface so the document commands run and are tested without a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace quillmere::system {

// One file-type entry of a dialog. The first extension is the default one: a
// name typed without an extension is completed with it. Extensions match in
// any ASCII letter case.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// A question with a few answers, one button each, in the order given.
// `cancel` is the answer that closing the dialog (Escape, the window's
// close button) stands for.
struct Question {
  std::string text;
  std::vector<std::string> answers;
  size_t cancel = 0;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // Shows a modal Open dialog for one existing file with `filter` as its only
  // file type, and waits for the user. Gives the chosen path, nothing when
  // the user cancels, or "URL is not a valid path" when the choice is not a
  // local file.
  virtual Result<std::optional<std::string>> pick_file(const FileFilter& filter) = 0;

  // Shows a modal Save dialog with `filter` as its only file type and
  // `suggested_name` filled in. Same answers as pick_file.
  virtual Result<std::optional<std::string>> save_file(const FileFilter& filter,
                                                       std::string_view suggested_name) = 0;

  // Shows `question` modal to the window and waits for the user; gives the
  // index of the chosen answer. A backend that cannot ask yet gives the
  // cancel answer, which never drops or overwrites anything.
  virtual size_t ask(const Question& question) { return question.cancel; }
};

}  // namespace quillmere::system
