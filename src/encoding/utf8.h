// UTF-8: strict validation and the WHATWG decoder.
#pragma once

#include <cstddef>
#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// Whether all of `bytes` is well-formed UTF-8: no overlong form, no encoded
// surrogate, nothing above U+10FFFF, no sequence cut off at the end.
bool is_valid_utf8(std::string_view bytes) noexcept;

// `bytes` read as UTF-8, counted without decoding: characters beyond ASCII
// that are well-formed, and maximal malformed subsequences (each one U+FFFD
// when decoded). Counting stops once `malformed` exceeds `malformed_limit`,
// with `cut_short` set.
struct Utf8Tally {
  size_t well_formed = 0;
  size_t malformed = 0;
  bool cut_short = false;
};
Utf8Tally tally_utf8(std::string_view bytes, size_t malformed_limit) noexcept;

// The code point that starts at `i` in valid UTF-8 `text`, moving `i` past
// it; for reading text that decoding has already made well-formed.
inline char32_t next_code_point(std::string_view text, size_t& i) noexcept {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return text[i++];
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t cp = lead & (0x7F >> length);
  for (size_t k = 1; k < length && i + k < text.size(); ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
  i += length;
  return cp;
}

// Decodes `bytes` as UTF-8, one U+FFFD per maximal invalid subsequence (the
// WHATWG decoder, which is the Unicode Standard's recommended practice).
Decoded decode_utf8(std::string_view bytes);

}  // namespace quillmere::encoding
