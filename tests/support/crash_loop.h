// The crash test's loop, shared by the hosts: a save killed at a random
// moment must leave the document holding exactly its old content or exactly
// the new one, and at most a temporary file beside it. The host starts,
// kills and awaits the saving child and reaches the files.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quillmere::testing_support {

class CrashHost {
 public:
  virtual ~CrashHost() = default;
  // Starts the child that saves `size` bytes of `fill` to `path`; false when
  // it cannot start.
  virtual bool start_save(const std::string& path, std::size_t size, char fill) = 0;
  // Kills the child at once and waits until it is gone.
  virtual void kill_save() = 0;
  // Waits for the child; true when it ended with success.
  virtual bool finish_save() = 0;

  virtual void write_file(const std::string& path, const std::string& bytes) = 0;
  virtual std::string read_file(const std::string& path) = 0;
  virtual std::vector<std::string> names_in(const std::string& folder) = 0;
  virtual void remove(const std::string& path) = 0;
};

// How many kills to try: QUILLMERE_CRASH_ITERATIONS, else `fallback`.
inline int crash_iterations(int fallback) {
  const char* asked = std::getenv("QUILLMERE_CRASH_ITERATIONS");
  return asked && std::atoi(asked) > 0 ? std::atoi(asked) : fallback;
}

// Saves over "big.md" in `folder` (its entries joined with `separator`) and
// kills the save `iterations` times at random moments spread over one save's
// time.
inline void check_killed_saves(CrashHost& host, const std::string& folder,
                               const std::string& separator, int iterations) {
  constexpr std::size_t kOldSize = 1024 * 1024;
  constexpr std::size_t kNewSize = 3 * 1024 * 1024 + 3;
  constexpr unsigned kSeed = 20240611;
  const std::string path = folder + separator + "big.md";
  const std::string old_content(kOldSize, 'O');
  const std::string new_content(kNewSize, 'N');

  // How long one save takes here, so the kills spread over all of it.
  host.write_file(path, old_content);
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(host.start_save(path, kNewSize, 'N')) << "cannot start the saving child";
  ASSERT_TRUE(host.finish_save()) << "the save itself fails";
  auto duration = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(host.read_file(path), new_content);
  const long long window =
      std::chrono::duration_cast<std::chrono::microseconds>(duration * 6 / 5).count();

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long long> delay(0, window);
  int kept_old = 0, got_new = 0, left_temporary = 0;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    host.write_file(path, old_content);
    ASSERT_TRUE(host.start_save(path, kNewSize, 'N'));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    host.kill_save();

    std::string content = host.read_file(path);
    ASSERT_TRUE(content == old_content || content == new_content)
        << "iteration " << iteration << " (seed " << kSeed << "): " << content.size()
        << " bytes";
    (content == old_content ? kept_old : got_new)++;
    for (const std::string& name : host.names_in(folder)) {
      if (name == "big.md") continue;
      ASSERT_EQ(name.rfind(".tmp", 0), 0u) << "iteration " << iteration << ": " << name;
      ++left_temporary;
      host.remove(folder + separator + name);
    }
  }
  std::printf("save of %zu bytes took %lld us with the child's start; %d kills: %d old, "
              "%d new, %d temporary files left by killed saves\n",
              kNewSize, window * 5 / 6, iterations, kept_old, got_new, left_temporary);
}

}  // namespace quillmere::testing_support
