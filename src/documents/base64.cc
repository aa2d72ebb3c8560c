#include "documents/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quillmere::documents {
namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every 12-bit group as its two output characters, so three input bytes take
// two lookups instead of four.
struct PairTable {
  std::array<char, 4096 * 2> pairs;
  constexpr PairTable() : pairs() {
    for (int i = 0; i < 4096; ++i) {
      pairs[2 * i] = kAlphabet[i >> 6];
      pairs[2 * i + 1] = kAlphabet[i & 63];
    }
  }
};

constexpr PairTable kPairs;

inline void put_pair(char* out, std::uint32_t twelve_bits) {
  std::memcpy(out, &kPairs.pairs[2 * twelve_bits], 2);
}

inline std::uint64_t load_big_endian_64(const unsigned char* in) {
  std::uint64_t value;
  std::memcpy(&value, in, 8);
  return __builtin_bswap64(value);
}

}  // namespace

void base64_encode_into(std::string_view bytes, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  // Six bytes at a time from one 8-byte load; stop while 8 bytes remain
  // readable so the load never runs past the input.
  while (left >= 8) {
    std::uint64_t word = load_big_endian_64(in);
    put_pair(out, static_cast<std::uint32_t>(word >> 52) & 0xFFF);
    put_pair(out + 2, static_cast<std::uint32_t>(word >> 40) & 0xFFF);
    put_pair(out + 4, static_cast<std::uint32_t>(word >> 28) & 0xFFF);
    put_pair(out + 6, static_cast<std::uint32_t>(word >> 16) & 0xFFF);
    in += 6;
    out += 8;
    left -= 6;
  }
  while (left >= 3) {
    std::uint32_t group = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    put_pair(out, group >> 12);
    put_pair(out + 2, group & 0xFFF);
    in += 3;
    out += 4;
    left -= 3;
  }
  if (left == 1) {
    out[0] = kAlphabet[in[0] >> 2];
    out[1] = kAlphabet[(in[0] & 0x03) << 4];
    out[2] = '=';
    out[3] = '=';
  } else if (left == 2) {
    out[0] = kAlphabet[in[0] >> 2];
    out[1] = kAlphabet[((in[0] & 0x03) << 4) | (in[1] >> 4)];
    out[2] = kAlphabet[(in[1] & 0x0F) << 2];
    out[3] = '=';
  }
}

std::string base64_encode(std::string_view bytes) {
  std::string encoded(base64_length(bytes.size()), '\0');
  base64_encode_into(bytes, encoded.data());
  return encoded;
}

}  // namespace quillmere::documents
