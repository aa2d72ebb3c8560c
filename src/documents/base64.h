// Base64 after RFC 4648: standard alphabet, "=" padding, no line breaks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::documents {

// 4 * ceil(size / 3): the encoded length of `size` bytes.
constexpr std::size_t base64_length(std::size_t size) { return (size + 2) / 3 * 4; }

// Encodes `bytes` into `out`, which has room for base64_length(bytes.size())
// characters. Writes no terminator.
void base64_encode_into(std::string_view bytes, char* out);

// `bytes` encoded as a new string.
std::string base64_encode(std::string_view bytes);

}  // namespace quillmere::documents
