// Guesses the legacy encoding of bytes that are not valid UTF-8.
#pragma once

#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// Looks at all of `bytes` at once and answers with one WHATWG encoding.
// Always answers; GBK is the last resort.
Encoding detect_encoding(std::string_view bytes);

}  // namespace quillmere::encoding
