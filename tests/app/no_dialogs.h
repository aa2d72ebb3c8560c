// A file-dialog service whose every dialog is cancelled, for tests of code
// that needs one but never shows a dialog. Questions take the answers
// queued in `answers` (the cancel answer once they run out) and are kept
// in `asked`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_dialogs.h"

namespace quillmere::testing_support {

class NoDialogs : public system::FileDialogs {
 public:
  Result<std::optional<std::string>> pick_file(const system::FileFilter&) override {
    return std::optional<std::string>();
  }
  Result<std::optional<std::string>> save_file(const system::FileFilter&,
                                               std::string_view) override {
    return std::optional<std::string>();
  }
  size_t ask(const system::Question& question) override {
    asked.push_back(question);
    if (answers.empty()) return question.cancel;
    size_t answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  std::vector<size_t> answers;
  std::vector<system::Question> asked;
};

}  // namespace quillmere::testing_support
