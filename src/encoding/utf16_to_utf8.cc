#include "encoding/utf16_to_utf8.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmere::encoding {

namespace {

bool is_high_surrogate(uint16_t unit) { return (unit & 0xFC00) == 0xD800; }
bool is_low_surrogate(uint16_t unit) { return (unit & 0xFC00) == 0xDC00; }

#if defined(__SSE2__)
__m128i load8(const uint16_t* units) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
}

bool all_ascii(__m128i block) {
  __m128i high = _mm_and_si128(block, _mm_set1_epi16(static_cast<short>(0xFF80)));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
}

// Adds the UTF-8 length of the units from `i` on, eight at a time, up to
// the first eight that hold a surrogate or the last whole eight; gives
// where it stopped. Each unit counts three bytes, one less below U+0800
// and one less again below U+0080; the lessening is summed in sixteen-bit
// lanes, emptied before they could overflow.
size_t add_plain_blocks(const uint16_t* data, size_t i, size_t size, size_t& length) {
  const __m128i below_0080 = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i below_0800 = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i zero = _mm_setzero_si128();
  constexpr size_t kBlocksPerSum = 8192;
  bool stopped = false;
  while (!stopped && i + 8 <= size) {
    __m128i lessened = zero;
    size_t blocks = 0;
    for (; blocks < kBlocksPerSum && i + 8 <= size; ++blocks, i += 8) {
      __m128i block = load8(data + i);
      __m128i top = _mm_and_si128(block, below_0800);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(top, surrogate)) != 0) {
        stopped = true;
        break;
      }
      lessened = _mm_add_epi16(lessened, _mm_cmpeq_epi16(top, zero));
      lessened = _mm_add_epi16(lessened, _mm_cmpeq_epi16(_mm_and_si128(block, below_0080), zero));
    }
    // Each lane holds minus its count; madd adds pairs of lanes into 32 bits.
    alignas(16) int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums),
                    _mm_madd_epi16(lessened, _mm_set1_epi16(1)));
    int64_t lessening = -(static_cast<int64_t>(sums[0]) + sums[1] + sums[2] + sums[3]);
    length += 24 * blocks - static_cast<size_t>(lessening);
  }
  return i;
}
#endif

}  // namespace

std::optional<size_t> utf8_length(std::span<const uint16_t> units) {
  const uint16_t* data = units.data();
  size_t size = units.size();
  size_t length = 0;
  size_t i = 0;
  while (i < size) {
#if defined(__SSE2__)
    i = add_plain_blocks(data, i, size, length);
#endif
    // Unit by unit over the eight that stopped the blocks, or the tail.
    for (size_t stop = std::min(size, i + 8); i < stop; ++i) {
      uint16_t unit = data[i];
      if (unit < 0x80) {
        length += 1;
      } else if (unit < 0x800) {
        length += 2;
      } else if (is_high_surrogate(unit)) {
        if (i + 1 == size || !is_low_surrogate(data[i + 1])) return std::nullopt;
        length += 4;
        ++i;
      } else if (is_low_surrogate(unit)) {
        return std::nullopt;
      } else {
        length += 3;
      }
    }
  }
  return length;
}

char* write_utf8(std::span<const uint16_t> units, char* out) {
  const uint16_t* data = units.data();
  size_t size = units.size();
  auto* p = reinterpret_cast<unsigned char*>(out);
  size_t i = 0;
  while (i < size) {
#if defined(__SSE2__)
    // Runs of ASCII eight units at a time.
    while (i + 8 <= size) {
      __m128i block = load8(data + i);
      if (!all_ascii(block)) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(block, block));
      p += 8;
      i += 8;
    }
#endif
    for (size_t stop = std::min(size, i + 8); i < stop;) {
      uint32_t unit = data[i++];
      if (is_high_surrogate(static_cast<uint16_t>(unit))) {
        uint32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (data[i++] - 0xDC00u);
        *p++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        continue;
      }
      if (unit < 0x80) {
        *p++ = static_cast<unsigned char>(unit);
      } else if (unit < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (unit >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
      } else {
        *p++ = static_cast<unsigned char>(0xE0 | (unit >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
      }
    }
  }
  return reinterpret_cast<char*>(p);
}

}  // namespace quillmere::encoding
