// FileSystem: the few operating-system file calls the document commands
// make, behind one interface so tests can inject faults (a full disk, a
// failing flush or rename) without a broken disk.
//
// Every operation returns a SystemError: none on success, else the host's
// code sorted into its portable case; io_failure_text() words it. A handle
// is a descriptor on POSIX and a HANDLE on Windows, held in an integer wide
// enough for either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/system_error.h"

namespace quillmere::system {

using FileHandle = std::intptr_t;

// What the commands need to know about an existing file.
struct FileStatus {
  std::uint64_t size = 0;
  bool is_folder = false;
  bool is_regular = false;
  bool is_link = false;  // only from status_of_link()
  // On a file system the kernel makes up as it is read (/proc, /sys and
  // their kind): its sizes and contents are no file's. Only from
  // status_of_open().
  bool is_pseudo = false;
  unsigned permissions = 0;  // the permission bits, such as 0644
  unsigned owner = 0;
  unsigned group = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Status of the file `path` names, following symbolic links.
  virtual SystemError status(const std::string& path, FileStatus* status) = 0;
  // Status of `path` itself, a symbolic link not followed.
  virtual SystemError status_of_link(const std::string& path, FileStatus* status) = 0;
  // The text a symbolic link holds.
  virtual SystemError read_link(const std::string& path, std::string* target) = 0;
  // Success when this process may write the existing file `path`, else
  // kAccessDenied (or the error that prevented the check).
  virtual SystemError check_writable(const std::string& path) = 0;

  // Opens without waiting for anything: a FIFO without a writer opens at
  // once. Callers look at status_of_open() before they read.
  virtual SystemError open_for_reading(const std::string& path, FileHandle* file) = 0;
  // Status of an open file.
  virtual SystemError status_of_open(FileHandle file, FileStatus* status) = 0;
  // Reads up to `capacity` bytes; *read_bytes is 0 at the end of the file.
  virtual SystemError read(FileHandle file, char* buffer, std::size_t capacity,
                           std::size_t* read_bytes) = 0;

  // Creates `path` for reading and writing, as a new file only: kNameTaken
  // when any file of that name exists, a dangling symbolic link included.
  virtual SystemError create_new(const std::string& path, unsigned permissions,
                                 FileHandle* file) = 0;
  // Writes up to `size` bytes; *written may be short, even 0.
  virtual SystemError write(FileHandle file, const char* data, std::size_t size,
                            std::size_t* written) = 0;
  virtual SystemError set_owner(FileHandle file, unsigned owner, unsigned group) = 0;
  virtual SystemError set_permissions(FileHandle file, unsigned permissions) = 0;
  // Flushes the file's data and metadata to the disk.
  virtual SystemError sync(FileHandle file) = 0;
  virtual SystemError close(FileHandle file) = 0;

  // Moves `from` onto `to` in one step, replacing a file at `to`.
  virtual SystemError rename(const std::string& from, const std::string& to) = 0;
  // The last step of a save: puts the written and flushed temporary file
  // `from`, open as `file`, in place of `to`, and closes `file` when that
  // succeeded. On failure *still_open tells whether `file` is open yet.
  // This default closes first, so a write error that shows only on close
  // stops the save, and then renames.
  virtual SystemError replace_with(FileHandle file, const std::string& from, const std::string& to,
                                   bool* still_open) {
    *still_open = false;
    if (SystemError error = close(file)) return error;
    return rename(from, to);
  }
  virtual SystemError remove(const std::string& path) = 0;
  // Flushes a folder's entries, so a rename in it survives a power cut.
  virtual SystemError sync_folder(const std::string& path) = 0;
};

// The host's file system. Lives for the whole process.
FileSystem& host_file_system();

}  // namespace quillmere::system
