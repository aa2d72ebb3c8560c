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
// malformed sequence, and the well-formed non-ASCII characters around them
// are many. Each further fault asks for more: k faults need k * min(k,
// kWellFormedPerDamage) well-formed characters, so one fault beside one
// accented letter is damage, while several faults among a few characters
// are a sign of another encoding.
bool reads_as_damaged_text(const Decoded& decoded) noexcept;

// The same test for `bytes` read as UTF-8, made without decoding them; a
// legacy file fails it after a small part of its bytes.
bool reads_as_damaged_utf8(std::string_view bytes) noexcept;

// Measured on the detection corpus (16,560 legacy samples): legacy text
// read as UTF-8 meets that bar in none, while UTF-8 with one fault meets
// it whenever any other non-ASCII character is left. Among double-byte
// readings the bar only admits a reading to the scoring, which pays for
// each fault.
inline constexpr size_t kWellFormedPerDamage = 16;

}  // namespace quillmere::encoding
