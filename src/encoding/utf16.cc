#include "encoding/utf16.h"

#include <cstdint>
#include <cstring>

#include "encoding/utf8_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>  // used only behind a check for the CPU
#endif

namespace quillmere::encoding {
namespace {

template <bool kBigEndian>
inline uint32_t unit_at(const uint8_t* data, size_t i) {
  uint16_t unit;
  std::memcpy(&unit, data + i, 2);  // the machine is little-endian
  return kBigEndian ? __builtin_bswap16(unit) : unit;
}

// The UTF-8 of a unit from U+0800 up (not a surrogate), in memory order.
inline uint32_t three_bytes(uint32_t unit) {
  return (0xE0 | (unit >> 12)) | ((0x80 | ((unit >> 6) & 0x3F)) << 8) | ((0x80 | (unit & 0x3F)) << 16);
}

// Copies eight code units at a time while they are all ASCII; returns the
// new input position. `out` needs room for what it copies.
template <bool kBigEndian>
inline size_t copy_ascii_units(const uint8_t* data, size_t i, size_t end, char*& out) {
#if defined(__SSE2__)
  const __m128i high_bits = _mm_set1_epi16(static_cast<short>(0xFF80));
  while (i + 16 <= end) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    if (kBigEndian) {
      units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
    }
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, high_bits), _mm_setzero_si128());
    const int ascii_mask = _mm_movemask_epi8(ascii);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
    if (ascii_mask != 0xFFFF) {
      // Keep the ASCII units before the first other one; the bytes stored
      // past them are written over later.
      const int kept = __builtin_ctz(~ascii_mask) / 2;
      out += kept;
      i += 2 * static_cast<size_t>(kept);
      break;
    }
    out += 8;
    i += 16;
  }
#else
  (void)data;
  (void)end;
  (void)out;
#endif
  return i;
}

#if defined(__SSE2__)
// Packs the 3-byte forms held in the 32-bit lanes of `lanes` (low three
// bytes of each) into the first twelve bytes.
inline __m128i pack_four_three_byte_forms(__m128i lanes) {
  const __m128i low_form = _mm_set1_epi64x(0x0000000000FFFFFF);
  const __m128i high_form = _mm_set1_epi64x(0x0000FFFFFF000000);
  const __m128i pairs = _mm_or_si128(_mm_and_si128(lanes, low_form),
                                     _mm_and_si128(_mm_srli_epi64(lanes, 8), high_form));
  return _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
}
#endif

// Writes units of three UTF-8 bytes (U+0800 up, no surrogate) eight at a
// time, and the leading ones of a group of eight that has others; returns
// the new input position. `out` needs 32 bytes of room.
template <bool kBigEndian>
inline size_t write_three_byte_units(const uint8_t* data, size_t i, size_t end, char*& out) {
#if defined(__SSE2__)
  const __m128i top_five = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogates = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i six_bits = _mm_set1_epi16(0x3F);
  const __m128i lead_marker = _mm_set1_epi16(0xE0);
  const __m128i trail_marker = _mm_set1_epi16(0x80);
  while (i + 16 <= end) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    if (kBigEndian) {
      units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
    }
    const __m128i top = _mm_and_si128(units, top_five);
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi16(top, _mm_setzero_si128()), _mm_cmpeq_epi16(top, surrogates));
    const int other_mask = _mm_movemask_epi8(other);
    const __m128i first = _mm_or_si128(_mm_srli_epi16(units, 12), lead_marker);
    const __m128i second = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(units, 6), six_bits), trail_marker);
    const __m128i third = _mm_or_si128(_mm_and_si128(units, six_bits), trail_marker);
    const __m128i first_two = _mm_or_si128(first, _mm_slli_epi16(second, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     pack_four_three_byte_forms(_mm_unpacklo_epi16(first_two, third)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12),
                     pack_four_three_byte_forms(_mm_unpackhi_epi16(first_two, third)));
    if (other_mask != 0) {
      // Keep the forms before the first other unit; the rest is written over.
      const int kept = __builtin_ctz(other_mask) / 2;
      out += 3 * kept;
      i += 2 * static_cast<size_t>(kept);
      break;
    }
    out += 24;
    i += 16;
  }
#else
  (void)data;
  (void)end;
  (void)out;
#endif
  return i;
}

#if defined(__SSE2__)
// For four units of given kinds, the byte shuffle that gathers their UTF-8
// forms from four 32-bit lanes (first, second, third byte), and the length.
// Indexed by the units' "not ASCII" bits, then their "three bytes" bits.
struct FourUnitShuffles {
  alignas(16) uint8_t shuffle[256][16];
  uint8_t length[256];
};

constexpr FourUnitShuffles make_four_unit_shuffles() {
  FourUnitShuffles table{};
  for (int index = 0; index < 256; ++index) {
    int length = 0;
    for (int unit = 0; unit < 4; ++unit) {
      const bool not_ascii = (index >> unit) & 1;
      const bool three = (index >> (unit + 4)) & 1;
      const int bytes = three ? 3 : not_ascii ? 2 : 1;
      for (int b = 0; b < bytes; ++b) table.shuffle[index][length++] = static_cast<uint8_t>(unit * 4 + b);
    }
    for (int rest = length; rest < 16; ++rest) table.shuffle[index][rest] = 0x80;  // zero
    table.length[index] = static_cast<uint8_t>(length);
  }
  return table;
}

constexpr FourUnitShuffles kFourUnitShuffles = make_four_unit_shuffles();

// Writes units below U+10000 that are not surrogates, of any UTF-8 length,
// eight at a time; stops at a surrogate, a run of ASCII (the ASCII copy is
// quicker) or the last eight units. Returns the new input position. `out`
// needs 32 bytes of room.
template <bool kBigEndian>
__attribute__((target("ssse3"))) size_t write_bmp_units_ssse3(const uint8_t* data, size_t i, size_t end,
                                                              char*& out) {
  const __m128i byte_swap = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  const __m128i top_five = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i top_nine = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i surrogates = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i six_bits = _mm_set1_epi16(0x3F);
  const __m128i three_lead = _mm_set1_epi16(0xE0);
  const __m128i two_lead = _mm_set1_epi16(0xC0);
  const __m128i trail_marker = _mm_set1_epi16(0x80);
  const __m128i zero = _mm_setzero_si128();
  char* o = out;
  while (i + 16 <= end) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    if (kBigEndian) units = _mm_shuffle_epi8(units, byte_swap);
    const __m128i top = _mm_and_si128(units, top_five);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(top, surrogates)) != 0) break;
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, top_nine), zero);
    const __m128i two = _mm_andnot_si128(ascii, _mm_cmpeq_epi16(top, zero));
    const int not_ascii_bits = _mm_movemask_epi8(_mm_packs_epi16(ascii, zero)) ^ 0xFF;
    if (not_ascii_bits == 0) break;
    const int three_bits = _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(top, zero), zero)) ^ 0xFF;

    const __m128i low_six = _mm_or_si128(_mm_and_si128(units, six_bits), trail_marker);
    const __m128i three_first_two =
        _mm_or_si128(_mm_or_si128(_mm_srli_epi16(units, 12), three_lead),
                     _mm_slli_epi16(_mm_or_si128(_mm_and_si128(_mm_srli_epi16(units, 6), six_bits), trail_marker), 8));
    const __m128i two_first_two = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(units, 6), two_lead), _mm_slli_epi16(low_six, 8));
    // ASCII units keep their value; its high byte is zero and never written.
    __m128i first_two = _mm_or_si128(_mm_and_si128(ascii, units), _mm_and_si128(two, two_first_two));
    first_two = _mm_or_si128(first_two, _mm_andnot_si128(_mm_or_si128(ascii, two), three_first_two));

    const int low_index = (not_ascii_bits & 0x0F) | ((three_bits & 0x0F) << 4);
    const int high_index = (not_ascii_bits >> 4) | (three_bits & 0xF0);
    const __m128i low_shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kFourUnitShuffles.shuffle[low_index]));
    const __m128i high_shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kFourUnitShuffles.shuffle[high_index]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(_mm_unpacklo_epi16(first_two, low_six), low_shuffle));
    o += kFourUnitShuffles.length[low_index];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(_mm_unpackhi_epi16(first_two, low_six), high_shuffle));
    o += kFourUnitShuffles.length[high_index];
    i += 16;
  }
  out = o;
  return i;
}

#endif

bool cpu_has_ssse3() {
#if defined(__SSE2__)
  static const bool has = [] {
    __builtin_cpu_init();  // needed when the first call comes from a static initialiser
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
#else
  return false;
#endif
}

template <bool kBigEndian, bool kSsse3>
Decoded decode(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  internal::Utf8Writer writer(n, n / 2 * 3 + 3);  // the most it can be
  size_t i = 0;
  while (i + 1 < n) {
    const size_t block_end = std::min(n, i + internal::kBlockSize);
    writer.reserve_block(block_end - i);
    char* out = writer.cursor();
    while (i + 1 < block_end) {
      const uint32_t unit = unit_at<kBigEndian>(data, i);
#if defined(__SSE2__)
      if (kSsse3 && unit >= 0x80 && (unit < 0xD800 || unit > 0xDFFF)) {
        const size_t run_end = write_bmp_units_ssse3<kBigEndian>(data, i, block_end, out);
        if (run_end != i) {
          i = run_end;
          continue;
        }
      }
#endif
      auto* p = reinterpret_cast<unsigned char*>(out);
      if (unit < 0x80) {
        // Eight at a time when they come in runs, else this one.
        const size_t run_end = copy_ascii_units<kBigEndian>(data, i, block_end, out);
        if (run_end == i) {
          p[0] = static_cast<unsigned char>(unit);
          out += 1;
          i += 2;
        } else {
          i = run_end;
        }
      } else if (unit < 0x800) {
        p[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
        p[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        out += 2;
        i += 2;
      } else if (unit < 0xD800 || unit > 0xDFFF) {
        const size_t run_end = write_three_byte_units<kBigEndian>(data, i, block_end, out);
        if (run_end != i) {
          i = run_end;
          continue;
        }
        // Too near the block's end for eight: two at a time, in one store
        // when the next unit is three bytes of UTF-8 as well.
        uint64_t six = three_bytes(unit);
        int written = 3;
        i += 2;
        if (i + 1 < block_end) {
          const uint32_t next = unit_at<kBigEndian>(data, i);
          if (next >= 0x800 && (next < 0xD800 || next > 0xDFFF)) {
            six |= uint64_t{three_bytes(next)} << 24;
            written = 6;
            i += 2;
          }
        }
        std::memcpy(out, &six, 8);  // the block's slack covers the two extra
        out += written;
      } else {
        writer.set_cursor(out);
        if (unit >= 0xDC00) {
          writer.error();  // a trail surrogate with no lead
          i += 2;
        } else if (i + 3 >= n) {
          writer.error();  // a lead surrogate cut off by the end
          i = n;
        } else {
          const uint32_t trail = unit_at<kBigEndian>(data, i + 2);
          if (trail >= 0xDC00 && trail <= 0xDFFF) {
            writer.code_point(0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00));
            i += 4;
          } else {
            writer.error();  // the unit after it is read again
            i += 2;
          }
        }
        out = writer.cursor();
      }
    }
    writer.set_cursor(out);
    if (block_end == n) break;
  }
  if (i < n) writer.error();  // a lone byte at the end
  return std::move(writer).finish();
}

}  // namespace

Decoded decode_utf16(std::string_view bytes, bool big_endian) {
  if (cpu_has_ssse3()) return big_endian ? decode<true, true>(bytes) : decode<false, true>(bytes);
  return big_endian ? decode<true, false>(bytes) : decode<false, false>(bytes);
}

}  // namespace quillmere::encoding
