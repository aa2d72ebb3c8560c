#include "encoding/utf8.h"

#include <cstdint>
#include <cstring>

#include "encoding/ascii_run.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding {
namespace {

// The length of the well-formed sequence whose lead byte (not ASCII) is
// data[i], or 0 when there is none there.
inline size_t well_formed_length(const uint8_t* data, size_t i, size_t n) {
  const uint8_t lead = data[i];
  if (lead >= 0xC2 && lead <= 0xDF) {
    return (i + 1 < n && (data[i + 1] & 0xC0) == 0x80) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (i + 2 >= n) return 0;
    const uint8_t lower = lead == 0xE0 ? 0xA0 : 0x80;
    const uint8_t upper = lead == 0xED ? 0x9F : 0xBF;
    const uint8_t second = data[i + 1];
    return (second >= lower && second <= upper && (data[i + 2] & 0xC0) == 0x80) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (i + 3 >= n) return 0;
    const uint8_t lower = lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t upper = lead == 0xF4 ? 0x8F : 0xBF;
    const uint8_t second = data[i + 1];
    return (second >= lower && second <= upper && (data[i + 2] & 0xC0) == 0x80 &&
            (data[i + 3] & 0xC0) == 0x80)
               ? 4
               : 0;
  }
  return 0;
}

// How many bytes the decoder consumes for the ill-formed sequence at data[i]
// before it reports the error: the lead byte and every trail byte that was
// still acceptable (the byte that broke the sequence is read again).
inline size_t maximal_subpart_length(const uint8_t* data, size_t i, size_t n) {
  const uint8_t lead = data[i];
  size_t needed;
  uint8_t lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 1;
  }
  size_t k = 1;
  for (; k <= needed; ++k) {
    if (i + k >= n) return n - i;  // cut off by the end: one error for all
    const uint8_t byte = data[i + k];
    if (byte < lower || byte > upper) return k;
    lower = 0x80;
    upper = 0xBF;
  }
  return k;  // not reached for an ill-formed sequence
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t lead = data[i];
    if (lead < 0x80) {
      // Words between CJK characters are short: a run is stepped over byte
      // by byte up to 16, and only a longer one goes to the bulk skip.
      const size_t stop = n - i > 16 ? i + 16 : n;
      while (++i < stop && data[i] < 0x80) {
      }
      if (i == stop) i = internal::skip_ascii(data, i, n);
      continue;
    }
    // Most of CJK text: three bytes whose trail bytes need no range check.
    if (((lead >= 0xE1 && lead <= 0xEC) || lead >= 0xEE) && lead <= 0xEF && i + 2 < n &&
        (data[i + 1] & 0xC0) == 0x80 && (data[i + 2] & 0xC0) == 0x80) {
      i += 3;
      continue;
    }
    const size_t length = well_formed_length(data, i, n);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

Utf8Tally tally_utf8(std::string_view bytes, size_t malformed_limit) noexcept {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  Utf8Tally tally;
  size_t i = 0;
  while (i < n) {
    if (data[i] < 0x80) {
      i = internal::skip_ascii(data, i + 1, n);
      continue;
    }
    const size_t length = well_formed_length(data, i, n);
    if (length != 0) {
      ++tally.well_formed;
      i += length;
      continue;
    }
    if (++tally.malformed > malformed_limit) {
      tally.cut_short = true;
      return tally;
    }
    i += maximal_subpart_length(data, i, n);
  }
  return tally;
}

Decoded decode_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  internal::Utf8Writer writer(n, n);  // valid input is copied as it is
  size_t i = 0;
  while (i < n) {
    const size_t block_end = std::min(n, i + internal::kBlockSize);
    writer.reserve_block(block_end - i);
    char* out = writer.cursor();
    while (i < block_end) {
      const uint8_t byte = data[i];
      if (byte < 0x80) {
        // Sixteen at a time when they come in runs, else this one.
        const size_t run_end = internal::copy_ascii(data, i, block_end, out);
        if (run_end == i) {
          *out++ = static_cast<char>(byte);
          ++i;
        } else {
          i = run_end;
        }
        continue;
      }
      const size_t length = well_formed_length(data, i, n);
      if (length != 0) {
        std::memcpy(out, data + i, 4 <= n - i ? 4 : length);
        out += length;
        i += length;
        continue;
      }
      writer.set_cursor(out);
      writer.error();
      out = writer.cursor();
      i += maximal_subpart_length(data, i, n);
    }
    writer.set_cursor(out);
  }
  return std::move(writer).finish();
}

}  // namespace quillmere::encoding
