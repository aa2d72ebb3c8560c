#include "documents/whole_file.h"

#include <algorithm>

namespace quillmere::documents {

int read_whole_file(FileSystem& file_system, const std::string& path, std::size_t limit,
                    std::string* bytes, bool* over_limit) {
  *over_limit = false;
  bytes->clear();
  FileHandle file;
  if (int error = file_system.open_for_reading(path, &file)) return error;

  // Size the buffer from the file's current size plus one byte, so a file
  // that keeps its size is read without growing and the end is seen at once.
  const std::size_t most_wanted = limit == kNoReadLimit ? kNoReadLimit : limit + 1;
  FileStatus status;
  std::size_t capacity = 64 * 1024;
  if (file_system.status_of_open(file, &status) == 0 && status.is_regular) {
    capacity = static_cast<std::size_t>(std::min<std::uint64_t>(status.size, most_wanted - 1)) + 1;
  }
  capacity = std::min(capacity, most_wanted);

  std::string buffer;
  buffer.resize(capacity);
  std::size_t filled = 0;
  int error = 0;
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
  if (error) return error;
  buffer.resize(filled);
  if (limit != kNoReadLimit && filled > limit) *over_limit = true;
  *bytes = std::move(buffer);
  return 0;
}

}  // namespace quillmere::documents
