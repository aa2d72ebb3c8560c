// Stand-ins shared by tests and benchmarks: file dialogs that answer as
// scripted, and a file system that fails one chosen step.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "system/file_system_wrapper.h"
#include "system/file_dialogs.h"

namespace quillmere::testing_support {

// Dialogs whose Open and Save give one scripted answer, the user's cancel
// unless told otherwise, and count how they were asked. Questions take the
// answers queued in `answers`, then the cancel answer, and are kept in
// `asked`.
class ScriptedDialogs : public system::FileDialogs {
 public:
  explicit ScriptedDialogs(Result<std::optional<std::string>> answer = std::optional<std::string>())
      : answer_(std::move(answer)) {}

  Result<std::optional<std::string>> pick_file(const system::FileFilter& filter) override {
    ++picks;
    last_filter = filter;
    return answer_;
  }
  Result<std::optional<std::string>> save_file(const system::FileFilter& filter,
                                               std::string_view suggested_name) override {
    ++saves;
    last_filter = filter;
    last_suggested_name = std::string(suggested_name);
    return answer_;
  }
  size_t ask(const system::Question& question) override {
    asked.push_back(question);
    if (answers.empty()) return question.cancel;
    size_t answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  int picks = 0;
  int saves = 0;
  std::optional<system::FileFilter> last_filter;
  std::string last_suggested_name;
  std::vector<size_t> answers;
  std::vector<system::Question> asked;

 private:
  Result<std::optional<std::string>> answer_;
};

// Every dialog cancelled, for code that needs a dialog service but shows no
// dialog.
using NoDialogs = ScriptedDialogs;

// Open and Save both answer with one given path, as a user who picks it
// would.
class ChosenFile : public ScriptedDialogs {
 public:
  explicit ChosenFile(std::string path)
      : ScriptedDialogs(std::optional<std::string>(std::move(path))) {}
};

// Passes every call to the host's file system except one chosen step, which
// fails with a given error, and remembers the temporary file a save creates.
class FaultyFileSystem : public system::FileSystemWrapper {
 public:
  enum class Step { kNone, kCreate, kWrite, kWriteStoresNothing, kSync, kClose, kRename };
  struct Fault {
    Step step = Step::kNone;
    system::SystemError error;  // what the step answers; kWriteStoresNothing answers none
    int good_writes = 0;           // writes that pass before the fault
    std::size_t largest_write = SIZE_MAX;  // the most one write stores
  };

  explicit FaultyFileSystem(Fault fault)
      : system::FileSystemWrapper(system::host_file_system()), fault_(fault) {}

  system::SystemError create_new(const std::string& path, unsigned permissions,
                                    system::FileHandle* file) override {
    temporary_path = path;
    if (fault_.step == Step::kCreate) return fault_.error;
    return system::FileSystemWrapper::create_new(path, permissions, file);
  }
  system::SystemError write(system::FileHandle file, const char* data, std::size_t size,
                               std::size_t* written) override {
    ++writes;
    if (writes > fault_.good_writes) {
      if (fault_.step == Step::kWriteStoresNothing) {
        *written = 0;
        return {};
      }
      if (fault_.step == Step::kWrite) return fault_.error;
    }
    return system::FileSystemWrapper::write(file, data, std::min(size, fault_.largest_write), written);
  }
  system::SystemError sync(system::FileHandle file) override {
    return fault_.step == Step::kSync ? fault_.error : system::FileSystemWrapper::sync(file);
  }
  system::SystemError close(system::FileHandle file) override {
    system::SystemError error = system::FileSystemWrapper::close(file);
    return fault_.step == Step::kClose ? fault_.error : error;
  }
  system::SystemError rename(const std::string& from, const std::string& to) override {
    return fault_.step == Step::kRename ? fault_.error : system::FileSystemWrapper::rename(from, to);
  }
  // A close or rename fault needs the last step taken one call at a time.
  system::SystemError replace_with(system::FileHandle file, const std::string& from,
                                      const std::string& to, bool* still_open) override {
    if (fault_.step == Step::kClose || fault_.step == Step::kRename) {
      return system::FileSystem::replace_with(file, from, to, still_open);
    }
    return system::FileSystemWrapper::replace_with(file, from, to, still_open);
  }

  std::string temporary_path;
  int writes = 0;

 private:
  Fault fault_;
};

}  // namespace quillmere::testing_support
