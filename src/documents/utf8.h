// Strict UTF-8 checks and repairs for path text.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::documents {

// True when `bytes` is well-formed UTF-8: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF, no truncated sequence.
bool is_valid_utf8(std::string_view bytes);

// `bytes` with each maximal ill-formed subsequence replaced by U+FFFD;
// well-formed input comes back unchanged.
std::string repair_utf8(std::string_view bytes);

}  // namespace quillmere::documents
