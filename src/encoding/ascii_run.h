// Skipping and copying runs of ASCII bytes sixteen at a time, the fast path
// of every decoder. Internal to the decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {

// The index of the first byte in [begin, end) that may be non-ASCII, checked
// in whole 16-byte steps; bytes before it are all ASCII. The caller looks at
// the remaining bytes one by one.
inline size_t skip_ascii(const uint8_t* data, size_t begin, size_t end) {
  size_t i = begin;
#if defined(__SSE2__)
  while (i + 64 <= end) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 32));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 48));
    __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(any) != 0) break;
    i += 64;
  }
  while (i + 16 <= end) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    if (_mm_movemask_epi8(a) != 0) break;
    i += 16;
  }
#else
  while (i + 8 <= end) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
#endif
  return i;
}

// Copies the ASCII run at data[begin] to `out`, as skip_ascii measures it,
// and returns its end. `out` needs room for the run plus 15 bytes.
inline size_t copy_ascii(const uint8_t* data, size_t begin, size_t end, char*& out) {
  size_t i = begin;
#if defined(__SSE2__)
  while (i + 16 <= end) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    if (_mm_movemask_epi8(a) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
    out += 16;
    i += 16;
  }
#else
  while (i + 8 <= end) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    if (word & 0x8080808080808080ull) break;
    std::memcpy(out, &word, 8);
    out += 8;
    i += 8;
  }
#endif
  return i;
}

// Writes the ASCII byte at data[i] and the run of ASCII after it, moving i
// past them. Requires data[i] < 0x80 and the writer's room for the block.
inline void write_ascii_run(const uint8_t* data, size_t& i, size_t end, Utf8Writer& writer) {
  char* out = writer.cursor();
  const size_t run_end = copy_ascii(data, i, end, out);
  if (run_end == i) {
    *out++ = static_cast<char>(data[i]);
    ++i;
  } else {
    i = run_end;
  }
  writer.set_cursor(out);
}

}  // namespace quillmere::encoding::internal
