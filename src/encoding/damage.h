// Telling damaged text from text in another encoding. A file with a byte
// lost or added here and there still reads as its own text, with a few
// malformed sequences among many well-formed characters; the same bytes
// read with a wrong multi-byte decoder meet malformed sequences all along.
#pragma once

#include <cstddef>
#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// The multi-byte legacy encodings a damaged file is still read with: a
// wrong guess among them gives gibberish, so a few malformed sequences in
// their reading speak for them rather than against.
bool is_double_byte(Encoding encoding) noexcept;

// How many characters of valid UTF-8 `text` are not ASCII.
size_t non_ascii_characters(std::string_view text) noexcept;

// Whether `decoded` reads as text with a little damage: it met at least one
// malformed sequence, and every one of them stands among at least
// kWellFormedPerDamage well-formed non-ASCII characters.
bool reads_as_damaged_text(const Decoded& decoded) noexcept;

// Measured on the detection corpus: wrong readings of legacy text as UTF-8
// or as another double-byte encoding fall well below this; damaged text
// of a few hundred bytes stays far above it.
inline constexpr size_t kWellFormedPerDamage = 1;

}  // namespace quillmere::encoding
