// UTF-16 of either byte order, the WHATWG decoder.
#pragma once

#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// Decodes `bytes` as UTF-16 code units (big-endian when `big_endian`),
// without looking for a byte-order mark. Every unpaired surrogate becomes
// U+FFFD, and so does an odd byte left at the end.
Decoded decode_utf16(std::string_view bytes, bool big_endian);

}  // namespace quillmere::encoding
