// UTF-16 code units (a JavaScript string) to UTF-8 in two passes: the
// first finds the exact size, so the second can write straight into a
// buffer made for it, such as a shared file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quillmere::encoding {

// The length in UTF-8 of `units`, or nothing when an unpaired surrogate
// leaves them without one (a text that would change on the way).
std::optional<size_t> utf8_length(std::span<const uint16_t> units);

// Writes `units`, which utf8_length accepted, as UTF-8 to `out`, which has
// room for that many bytes; gives the end of what it wrote.
char* write_utf8(std::span<const uint16_t> units, char* out);

}  // namespace quillmere::encoding
