// Helpers for the tests of the Win32 document services: scratch folders on
// the real disk, whole-file helpers and attributes. Paths are UTF-8 text, as
// the commands take them.
#pragma once

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/path_text.h"

namespace quillmere::documents::testing {

inline std::wstring wide(const std::string& text) {
  std::u16string units = system::path_units_from_text(text);
  return std::wstring(units.begin(), units.end());
}

inline std::string text_of(const std::wstring& units) {
  return system::path_text_from_utf16(std::u16string(units.begin(), units.end()));
}

// Wine runs these tests on Linux, where a few Windows behaviours cannot show:
// files keep no temporary attribute, and a rename replaces a read-only file.
// The tests check those only on Windows.
inline bool running_under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A fresh folder in the user's temporary folder, removed with everything in
// it. Its name holds Chinese letters by default, so every path the tests use
// needs the wide-character calls; a child process that takes the path as
// narrow arguments needs a plain `prefix`.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& prefix = L"quillmere-\u7b14\u8bb0-") {
    wchar_t base[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length == 0) throw std::runtime_error("GetTempPathW failed");
    std::random_device device;
    std::wstring candidate = std::wstring(base, length) + prefix +
                             std::to_wstring(device());
    if (!CreateDirectoryW(candidate.c_str(), nullptr)) {
      throw std::runtime_error("CreateDirectoryW failed");
    }
    path_ = text_of(candidate);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(wide(path_)), ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(wide(path)), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(std::filesystem::path(wide(path)), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline bool exists(const std::string& path) {
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline DWORD attributes_of(const std::string& path) {
  return GetFileAttributesW(wide(path).c_str());
}

// The names in `folder`, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(wide(folder))) {
    names.push_back(text_of(entry.path().filename().wstring()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline bool holds_temporary_file(const std::string& folder) {
  for (const std::string& name : names_in(folder)) {
    if (name.rfind(".tmp", 0) == 0) return true;
  }
  return false;
}

// A handle on `path` opened with the given access and sharing, closed with
// the object.
class OpenFile {
 public:
  OpenFile(const std::string& path, DWORD access, DWORD sharing)
      : handle_(CreateFileW(wide(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)),
        error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : 0) {}
  ~OpenFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  DWORD error() const { return error_; }

 private:
  HANDLE handle_;
  DWORD error_;
};

}  // namespace quillmere::documents::testing
