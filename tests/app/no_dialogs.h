// A file-dialog service whose every dialog is cancelled, for tests of code
// that needs one but never shows a dialog.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_dialogs.h"

namespace quillmere::testing_support {

class NoDialogs : public FileDialogs {
 public:
  Result<std::optional<std::string>> pick_file(const FileFilter&) override {
    return std::optional<std::string>();
  }
  Result<std::optional<std::string>> save_file(const FileFilter&, std::string_view) override {
    return std::optional<std::string>();
  }
};

}  // namespace quillmere::testing_support
