// uchardet's guess for a whole byte sequence, and what its answers mean as
// encodings of the WHATWG Encoding Standard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// The charset name uchardet gives for all of `bytes` fed as one chunk to a
// new detector; empty when it has no answer, and always empty in a build
// without uchardet (uchardet_absent.cc).
std::string uchardet_guess(std::string_view bytes);

// The WHATWG encoding that decodes text uchardet calls `name`, or nothing
// when no WHATWG encoding does (UTF-32, VISCII, IBM852, EUC-TW, ...).
std::optional<Encoding> encoding_for_uchardet_name(std::string_view name);

}  // namespace quillmere::encoding
