// A save killed at any moment (TerminateProcess) leaves the document holding
// exactly its old content or exactly the new one.
// The saving child is windows_save_child.exe beside this program.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/crash_loop.h"
#include "windows_test_support.h"

namespace quillmere::documents {
namespace {

using testing::wide;

// Every kill starts a new Windows process, which costs more under Wine than
// on Windows; QUILLMERE_CRASH_ITERATIONS asks for more.
constexpr int kDefaultIterations = 40;

// windows_save_child.exe in this program's folder.
std::wstring save_child() {
  wchar_t own[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"windows_save_child.exe";
}

// The saving child, started with CreateProcessW and killed with
// TerminateProcess.
class ChildProcessSaves : public testing_support::CrashHost {
 public:
  bool start_save(const std::string& path, std::size_t size, char fill) override {
    std::wstring command = L"\"" + save_child() + L"\" \"" + wide(path) + L"\" " +
                           std::to_wstring(size) + L" " + wchar_t(fill);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return false;
    }
    CloseHandle(process.hThread);
    child_ = process.hProcess;
    return true;
  }
  void kill_save() override {
    TerminateProcess(child_, 9);
    wait_for_child();
  }
  bool finish_save() override { return wait_for_child() == 0; }

  void write_file(const std::string& path, const std::string& bytes) override {
    testing::write_file(path, bytes);
  }
  std::string read_file(const std::string& path) override { return testing::read_file(path); }
  std::vector<std::string> names_in(const std::string& folder) override {
    return testing::names_in(folder);
  }
  void remove(const std::string& path) override { DeleteFileW(wide(path).c_str()); }

 private:
  DWORD wait_for_child() {
    WaitForSingleObject(child_, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child_, &status);
    CloseHandle(child_);
    child_ = nullptr;
    return status;
  }

  HANDLE child_ = nullptr;
};

TEST(WindowsSaveCrashConsistency, KilledSavesLeaveOldOrNewContent) {
  // The child takes the path as a narrow argument: keep it ASCII.
  testing::ScratchFolder folder(L"quillmere-crash-");
  ChildProcessSaves saves;
  testing_support::check_killed_saves(saves, folder.path(), "\\",
                                      testing_support::crash_iterations(kDefaultIterations));
}

}  // namespace
}  // namespace quillmere::documents
