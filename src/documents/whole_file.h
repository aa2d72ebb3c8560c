// Reading a whole file into memory, bounded, without ever blocking on what
// is not a file: a FIFO, a socket or a device is refused before any read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/file_system.h"

namespace quillmere::documents {

// What read_whole_file() found.
struct WholeFile {
  system::SystemError error;         // why the open or read failed, else none
  bool not_regular = false;  // a FIFO, socket or device (after links): nothing read
  bool over_limit = false;   // more than the limit: *bytes holds nothing useful
  bool not_real = false;     // empty, or a pseudo file, when only real files were wanted
  bool ok() const { return !error && !not_regular && !over_limit && !not_real; }
};

// Reads all of `path` into *bytes. The file is opened without waiting for a
// writer, its status taken from the open descriptor, and a file whose size
// is already above `limit` is refused without reading. The read stops after
// limit + 1 bytes, so a file that grows meanwhile is refused too. A folder
// is read like a file and fails with the system's error. With
// `real_files_only`, an empty file and a file on a pseudo file system
// (FileStatus::is_pseudo) are refused before any read.
WholeFile read_whole_file(system::FileSystem& file_system, const std::string& path,
                          std::size_t limit, std::string* bytes, bool real_files_only = false);

}  // namespace quillmere::documents
