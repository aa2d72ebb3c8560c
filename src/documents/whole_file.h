// Reading a whole file into memory, optionally bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "documents/file_system.h"

namespace quillmere::documents {

inline constexpr std::size_t kNoReadLimit = SIZE_MAX;

// Reads all of `path` into *bytes and returns 0, or returns the error code of
// the failed open or read. With a `limit`, reads at most limit + 1 bytes:
// *over_limit tells whether the file held more than `limit` (then *bytes is
// incomplete).
int read_whole_file(FileSystem& file_system, const std::string& path, std::size_t limit,
                    std::string* bytes, bool* over_limit);

}  // namespace quillmere::documents
