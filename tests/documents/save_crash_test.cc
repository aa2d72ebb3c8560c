// A save killed at any moment leaves the document holding exactly its old
// content or exactly the new one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "support/crash_loop.h"
#include "test_support.h"

namespace quillmere::documents {
namespace {

// Each kill waits for the flush in progress, so iterations cost real disk
// time; QUILLMERE_CRASH_ITERATIONS asks for more on a quiet machine.
constexpr int kDefaultIterations = 100;

// The saving child, forked and killed with SIGKILL.
class ForkedSaves : public testing_support::CrashHost {
 public:
  bool start_save(const std::string& path, std::size_t size, char fill) override {
    child_ = fork();
    if (child_ == 0) {
      std::string bytes = std::to_string(size);
      std::string filling(1, fill);
      execl(QUILLMERE_SAVE_CHILD, QUILLMERE_SAVE_CHILD, path.c_str(), bytes.c_str(),
            filling.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return child_ > 0;
  }
  void kill_save() override {
    kill(child_, SIGKILL);
    wait_for_child();
  }
  bool finish_save() override {
    int status = wait_for_child();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  void write_file(const std::string& path, const std::string& bytes) override {
    testing::write_file(path, bytes);
  }
  std::string read_file(const std::string& path) override { return testing::read_file(path); }
  std::vector<std::string> names_in(const std::string& folder) override {
    return testing::names_in(folder);
  }
  void remove(const std::string& path) override { unlink(path.c_str()); }

 private:
  int wait_for_child() {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  pid_t child_ = -1;
};

TEST(SaveCrashConsistency, KilledSavesLeaveOldOrNewContent) {
  testing::ScratchFolder folder;
  ForkedSaves saves;
  testing_support::check_killed_saves(saves, folder.path(), "/",
                                      testing_support::crash_iterations(kDefaultIterations));
}

}  // namespace
}  // namespace quillmere::documents
