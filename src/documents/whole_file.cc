#include "documents/whole_file.h"

#include <algorithm>

namespace quillmere::documents {

namespace {

bool is_special(const system::FileStatus& status) { return !status.is_regular && !status.is_folder; }

}  // namespace

WholeFile read_whole_file(system::FileSystem& file_system, const std::string& path, std::size_t limit,
                          std::string* bytes, bool real_files_only) {
  WholeFile outcome;
  bytes->clear();
  system::FileHandle file;
  if (system::SystemError error = file_system.open_for_reading(path, &file)) {
    // A socket cannot be opened at all; say what it is rather than why.
    system::FileStatus status;
    if (!file_system.status(path, &status) && is_special(status)) {
      outcome.not_regular = true;
    } else {
      outcome.error = error;
    }
    return outcome;
  }

  system::FileStatus status;
  if (system::SystemError error = file_system.status_of_open(file, &status)) {
    file_system.close(file);
    outcome.error = error;
    return outcome;
  }
  if (is_special(status)) {
    file_system.close(file);
    outcome.not_regular = true;
    return outcome;
  }
  if (real_files_only && (status.is_pseudo || status.size == 0)) {
    file_system.close(file);
    outcome.not_real = true;
    return outcome;
  }
  if (status.is_regular && status.size > limit) {
    file_system.close(file);
    outcome.over_limit = true;
    return outcome;
  }

  // Size the buffer from the file's size plus one byte, so a file that keeps
  // its size is read without growing and its end is seen at once.
  const std::size_t most_wanted = limit + 1;
  std::size_t capacity = 64 * 1024;
  if (status.is_regular) capacity = static_cast<std::size_t>(status.size) + 1;
  capacity = std::min(capacity, most_wanted);

  std::string buffer;
  buffer.resize(capacity);
  std::size_t filled = 0;
  system::SystemError error;
  while (filled < most_wanted) {
    if (filled == buffer.size()) {
      buffer.resize(std::min(most_wanted, std::max<std::size_t>(buffer.size() * 2, 4096)));
    }
    std::size_t count = 0;
    error = file_system.read(file, buffer.data() + filled, buffer.size() - filled, &count);
    if (error || count == 0) break;
    filled += count;
  }
  file_system.close(file);
  if (error) {
    outcome.error = error;
    return outcome;
  }
  if (filled > limit) {
    outcome.over_limit = true;
    return outcome;
  }
  buffer.resize(filled);
  *bytes = std::move(buffer);
  return outcome;
}

}  // namespace quillmere::documents
