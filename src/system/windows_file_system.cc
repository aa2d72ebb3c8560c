// The FileSystem of Windows hosts, on the wide-character Win32 calls. Paths
// arrive as UTF-8 text and go to the system as UTF-16; error codes are
// GetLastError() values, sorted into the portable cases here.
//
// A save's temporary file is created new with the temporary attribute and
// shared for reading, writing and deletion, so it can be moved over the
// document and, after a failure, deleted by its path while it is still open.
#include <windows.h>

#include "system/file_system.h"
#include "system/path_text.h"

namespace quillmere::system {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Win32 takes at most a DWORD's worth of bytes per read or write.
constexpr std::size_t kLargestRequest = 1u << 30;

std::wstring wide(const std::string& path) {
  std::u16string units = path_units_from_text(path);
  return std::wstring(units.begin(), units.end());
}

HANDLE handle_of(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle file_of(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// The GetLastError() values callers tell apart; the first of a case is the
// one a portable failure takes.
struct KindOfCode {
  ErrorKind kind;
  DWORD code;
};
constexpr KindOfCode kKindsOfCodes[] = {
    {ErrorKind::kNotFound, ERROR_FILE_NOT_FOUND},
    {ErrorKind::kNotFound, ERROR_PATH_NOT_FOUND},
    {ErrorKind::kNameTaken, ERROR_FILE_EXISTS},
    {ErrorKind::kNameTaken, ERROR_ALREADY_EXISTS},
    {ErrorKind::kLinkLoop, ERROR_CANT_RESOLVE_FILENAME},
    {ErrorKind::kInvalidArgument, ERROR_INVALID_PARAMETER},
    {ErrorKind::kAccessDenied, ERROR_ACCESS_DENIED},
    {ErrorKind::kNotPermitted, ERROR_PRIVILEGE_NOT_HELD},
};

SystemError last_error() { return host_error(static_cast<int>(GetLastError())); }
SystemError error_unless(BOOL succeeded) { return succeeded ? SystemError() : last_error(); }

FileStatus from_information(const BY_HANDLE_FILE_INFORMATION& information) {
  FileStatus status;
  status.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                information.nFileSizeLow;
  status.is_folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.is_regular = !status.is_folder;
  return status;
}

SystemError status_of_handle(HANDLE handle, FileStatus* status) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return last_error();
  *status = from_information(information);
  return {};
}

class WindowsFileSystem final : public FileSystem {
 public:
  // Opens without asking for any access, following links; backup semantics
  // let the open succeed on folders too.
  SystemError status(const std::string& path, FileStatus* status) override {
    HANDLE handle = CreateFileW(wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    SystemError error = status_of_handle(handle, status);
    CloseHandle(handle);
    return error;
  }

  // The save replaces whatever the path names, links included, so links are
  // not told apart here.
  SystemError status_of_link(const std::string& path, FileStatus* status) override {
    return this->status(path, status);
  }

  SystemError read_link(const std::string&, std::string*) override {
    return host_error(ERROR_NOT_SUPPORTED);
  }

  // A read-only file makes the replacing move fail with the access-denied
  // text, after the temporary file has been written and removed again.
  SystemError check_writable(const std::string&) override { return {}; }

  SystemError open_for_reading(const std::string& path, FileHandle* file) override {
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    *file = file_of(handle);
    return {};
  }

  SystemError status_of_open(FileHandle file, FileStatus* status) override {
    return status_of_handle(handle_of(file), status);
  }

  SystemError read(FileHandle file, char* buffer, std::size_t capacity,
                   std::size_t* read_bytes) override {
    DWORD count = 0;
    DWORD asked = static_cast<DWORD>(capacity < kLargestRequest ? capacity : kLargestRequest);
    if (!ReadFile(handle_of(file), buffer, asked, &count, nullptr)) return last_error();
    *read_bytes = count;
    return {};
  }

  SystemError create_new(const std::string& path, unsigned, FileHandle* file) override {
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    *file = file_of(handle);
    return {};
  }

  SystemError write(FileHandle file, const char* data, std::size_t size,
                    std::size_t* written) override {
    DWORD count = 0;
    DWORD asked = static_cast<DWORD>(size < kLargestRequest ? size : kLargestRequest);
    if (!WriteFile(handle_of(file), data, asked, &count, nullptr)) return last_error();
    *written = count;
    return {};
  }

  // Files carry no POSIX owner or permission bits here.
  SystemError set_owner(FileHandle, unsigned, unsigned) override { return {}; }
  SystemError set_permissions(FileHandle, unsigned) override { return {}; }

  SystemError sync(FileHandle file) override {
    return error_unless(FlushFileBuffers(handle_of(file)));
  }

  SystemError close(FileHandle file) override { return error_unless(CloseHandle(handle_of(file))); }

  SystemError rename(const std::string& from, const std::string& to) override {
    return error_unless(
        MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING));
  }

  // Deleting by path works while the file is open: it shares deletion, and
  // the file goes when its last handle closes.
  SystemError remove(const std::string& path) override {
    return error_unless(DeleteFileW(wide(path).c_str()));
  }

  // Windows keeps a folder's entries itself; the moved file's data was
  // flushed before the move.
  SystemError sync_folder(const std::string&) override { return {}; }

  // The temporary file takes the normal attribute and is moved over the
  // target while it is still open; only then is it closed. A failed move
  // gives it the temporary attribute back, and the caller removes it.
  SystemError replace_with(FileHandle file, const std::string& from, const std::string& to,
                           bool* still_open) override {
    *still_open = true;
    std::wstring from_wide = wide(from);
    if (!SetFileAttributesW(from_wide.c_str(), FILE_ATTRIBUTE_NORMAL)) return last_error();
    if (!MoveFileExW(from_wide.c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      SystemError error = last_error();
      SetFileAttributesW(from_wide.c_str(), FILE_ATTRIBUTE_TEMPORARY);
      return error;
    }
    *still_open = false;
    // The document is in place; a failing close cannot undo that.
    CloseHandle(handle_of(file));
    return {};
  }
};

}  // namespace

SystemError host_error(int code) {
  if (code == 0) return {};
  for (const KindOfCode& known : kKindsOfCodes) {
    if (static_cast<int>(known.code) == code) return {known.kind, code};
  }
  return {ErrorKind::kOther, code};
}

SystemError host_error(ErrorKind kind) {
  if (kind == ErrorKind::kNone) return {};
  for (const KindOfCode& known : kKindsOfCodes) {
    if (known.kind == kind) return {kind, static_cast<int>(known.code)};
  }
  return {ErrorKind::kOther, static_cast<int>(ERROR_GEN_FAILURE)};
}

FileSystem& host_file_system() {
  static WindowsFileSystem* file_system = new WindowsFileSystem;
  return *file_system;
}

}  // namespace quillmere::system
