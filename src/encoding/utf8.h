// UTF-8: strict validation and the WHATWG decoder.
#pragma once

#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// Whether all of `bytes` is well-formed UTF-8: no overlong form, no encoded
// surrogate, nothing above U+10FFFF, no sequence cut off at the end.
bool is_valid_utf8(std::string_view bytes) noexcept;

// Decodes `bytes` as UTF-8, one U+FFFD per maximal invalid subsequence (the
// WHATWG decoder, which is the Unicode Standard's recommended practice).
Decoded decode_utf8(std::string_view bytes);

}  // namespace quillmere::encoding
