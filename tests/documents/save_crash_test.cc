// A save killed at any moment leaves the document holding exactly its old
// content or exactly the new one.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

namespace quillmere::documents {
namespace {

using testing::names_in;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

constexpr size_t kOldSize = 1024 * 1024;
constexpr size_t kNewSize = 3 * 1024 * 1024 + 3;
// Each kill waits for the flush in progress, so iterations cost real disk
// time; QUILLMERE_CRASH_ITERATIONS asks for more on a quiet machine.
constexpr int kDefaultIterations = 100;

int iterations() {
  const char* asked = std::getenv("QUILLMERE_CRASH_ITERATIONS");
  return asked && std::atoi(asked) > 0 ? std::atoi(asked) : kDefaultIterations;
}
constexpr unsigned kSeed = 20240611;

pid_t start_save(const std::string& path) {
  pid_t child = fork();
  if (child == 0) {
    std::string size = std::to_string(kNewSize);
    execl(QUILLMERE_SAVE_CHILD, QUILLMERE_SAVE_CHILD, path.c_str(), size.c_str(), "N",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

int wait_for(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST(SaveCrashConsistency, KilledSavesLeaveOldOrNewContent) {
  ScratchFolder folder;
  const std::string path = folder / "big.md";
  const std::string old_content(kOldSize, 'O');
  const std::string new_content(kNewSize, 'N');

  // How long one save takes here, so the kills spread over all of it.
  write_file(path, old_content);
  auto started = std::chrono::steady_clock::now();
  int status = wait_for(start_save(path));
  auto duration = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save itself fails";
  ASSERT_EQ(read_file(path), new_content);
  const auto window =
      std::chrono::duration_cast<std::chrono::microseconds>(duration * 6 / 5).count();

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long> delay(0, window);
  int kept_old = 0, got_new = 0, left_temporary = 0;
  const int kIterations = iterations();
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    write_file(path, old_content);
    pid_t child = start_save(path);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    wait_for(child);

    std::string content = read_file(path);
    ASSERT_TRUE(content == old_content || content == new_content)
        << "iteration " << iteration << " (seed " << kSeed << "): " << content.size()
        << " bytes";
    (content == old_content ? kept_old : got_new)++;
    for (const std::string& name : names_in(folder.path())) {
      if (name == "big.md") continue;
      ASSERT_EQ(name.rfind(".tmp", 0), 0u) << "iteration " << iteration << ": " << name;
      ++left_temporary;
      unlink((folder / name).c_str());
    }
  }
  std::printf("save of %zu bytes took %ld us; %d kills: %d old, %d new, %d temporary files "
              "left by killed saves\n",
              kNewSize, static_cast<long>(window * 5 / 6), kIterations, kept_old, got_new,
              left_temporary);
}

}  // namespace
}  // namespace quillmere::documents
