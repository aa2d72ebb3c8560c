// Guesses the legacy encoding of bytes that are not valid UTF-8.
#pragma once

#include <optional>
#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// Looks at all of `bytes` at once and answers with one WHATWG encoding.
// Always answers; GBK is the last resort.
Encoding detect_encoding(std::string_view bytes);

// detect_encoding's answer, and the whole text when confirming that answer
// already decoded all of `bytes` (without a replacement, or as a damaged
// double-byte file), so the caller need not decode a large file twice.
struct Detection {
  Encoding encoding;
  std::optional<Decoded> whole;
};
Detection detect_and_decode(std::string_view bytes);

}  // namespace quillmere::encoding
