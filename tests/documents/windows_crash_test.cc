// A save killed at any moment (TerminateProcess) leaves the document holding
// exactly its old content or exactly the new one.
// The saving child is windows_save_child.exe beside this program.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "windows_test_support.h"

namespace quillmere::documents {
namespace {

using testing::names_in;
using testing::read_file;
using testing::ScratchFolder;
using testing::wide;
using testing::write_file;

constexpr size_t kOldSize = 1024 * 1024;
constexpr size_t kNewSize = 3 * 1024 * 1024 + 3;
// Every kill starts a new Windows process, which costs more under Wine than
// on Windows; QUILLMERE_CRASH_ITERATIONS asks for more.
constexpr int kDefaultIterations = 40;
constexpr unsigned kSeed = 20240611;

// windows_save_child.exe in this program's folder.
std::wstring save_child() {
  wchar_t own[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"windows_save_child.exe";
}

int iterations() {
  const char* asked = std::getenv("QUILLMERE_CRASH_ITERATIONS");
  return asked && std::atoi(asked) > 0 ? std::atoi(asked) : kDefaultIterations;
}

// Starts the child that saves kNewSize bytes of 'N' to `path`.
HANDLE start_save(const std::string& path) {
  std::wstring command = L"\"" + save_child() + L"\" \"" + wide(path) + L"\" " +
                         std::to_wstring(kNewSize) + L" N";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

DWORD wait_for(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return status;
}

TEST(WindowsSaveCrashConsistency, KilledSavesLeaveOldOrNewContent) {
  // The child takes the path as a narrow argument: keep it ASCII.
  ScratchFolder folder(L"quillmere-crash-");
  const std::string path = folder / "big.md";
  const std::string old_content(kOldSize, 'O');
  const std::string new_content(kNewSize, 'N');

  // How long one save takes here, process start included, so the kills
  // spread over all of it.
  write_file(path, old_content);
  auto started = std::chrono::steady_clock::now();
  HANDLE first = start_save(path);
  ASSERT_NE(first, nullptr) << "cannot start windows_save_child.exe";
  ASSERT_EQ(wait_for(first), 0u) << "the save itself fails";
  auto duration = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(read_file(path), new_content);
  const auto window =
      std::chrono::duration_cast<std::chrono::microseconds>(duration * 6 / 5).count();

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long long> delay(0, window);
  int kept_old = 0, got_new = 0, left_temporary = 0;
  const int kIterations = iterations();
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    write_file(path, old_content);
    HANDLE child = start_save(path);
    ASSERT_NE(child, nullptr);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    TerminateProcess(child, 9);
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
      DeleteFileW(wide(folder / name).c_str());
    }
  }
  std::printf("save of %zu bytes took %lld us with the process start; %d kills: %d old, "
              "%d new, %d temporary files left by killed saves\n",
              kNewSize, static_cast<long long>(window * 5 / 6), kIterations, kept_old, got_new,
              left_temporary);
}

}  // namespace
}  // namespace quillmere::documents
