/*
 * Decodes GBK and gb18030 to UTF-8 block by block. ASCII and mapped two-byte characters are
 * written through a local output pointer, while 0x80, four-byte forms and errors go through the
 * writer. The pointer is handed to the writer before those calls and fetched again after them;
 * without that, one side would overwrite the other's output. Four-byte pointers are turned into
 * code points by a search over the ranges tables.
 */
#include <cstdint>
#include <iterator>

#include "encoding/ascii_run.h"
#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {
namespace {

// Index gb18030 ranges code point; 0 for a pointer it leaves unmapped.
uint32_t ranges_code_point(uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  // From here on the mapping is linear: 189000 is U+10000 and 1237575 is U+10FFFF.
  if (pointer >= 189000) return 0x10000 + pointer - 189000;
  if (pointer == 7457) return 0xE7C7;
  size_t lower = 0, upper = std::size(kGb18030RangePointers) - 1;
  while (lower < upper) {
    // Rounding up keeps middle above lower, so each pass shrinks the span; rounded down, lower 0
    // and upper 1 could loop forever.
    const size_t middle = (lower + upper + 1) / 2;
    if (kGb18030RangePointers[middle] <= pointer) {
      lower = middle;
    } else {
      upper = middle - 1;
    }
  }
  return kGb18030RangeCodePoints[lower] + pointer - kGb18030RangePointers[lower];
}

inline bool in_range(uint8_t byte, uint8_t low, uint8_t high) {
  return byte >= low && byte <= high;
}

}  // namespace

Decoded decode_gb18030(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  Utf8Writer writer(n, n / 2 * 3);  // two bytes become three
  size_t i = 0;
  while (i < n) {
    // This limits where a character may start, not where it ends: lookahead is checked against n,
    // so a character may run past block_end and the next block begins after it.
    const size_t block_end = std::min(n, i + kBlockSize);
    writer.reserve_block(block_end - i);
    char* out = writer.cursor();
    while (i < block_end) {
      const uint8_t first = data[i];
      if (first < 0x80) {
        *out++ = static_cast<char>(first);
        ++i;
        i = copy_ascii(data, i, block_end, out);
        continue;
      }
      // The common two-byte form, straight from the table.
      if (first != 0x80 && first != 0xFF && i + 1 < n) {
        const uint8_t second = data[i + 1];
        if (second >= 0x40 && second != 0x7F && second != 0xFF) {
          // Trail 0x7F is not used, so trails above it move down by one: after lead 0x81, 0x7E
          // gives 62 and 0x80 gives 63.
          const uint32_t pointer = (first - 0x81) * 190u + (second - 0x40u) - (second > 0x7F);
          const uint32_t entry = kGb18030Utf8[pointer];
          if (entry != 0) {
            // Four bytes are stored whatever the length, and out moves only by the length in the
            // top byte, so later output covers the rest.
            std::memcpy(out, &entry, 4);
            out += entry >> 24;
            i += 2;
            continue;
          }
        }
      }
      writer.set_cursor(out);
      if (first == 0x80) {
        writer.code_point(0x20AC);
        i += 1;
      } else if (first == 0xFF) {
        writer.error();
        i += 1;
      } else if (i + 1 >= n) {
        writer.error();  // a lead byte cut off by the end
        i = n;
      } else {
        const uint8_t second = data[i + 1];
        if (in_range(second, 0x30, 0x39)) {
          if (i + 2 >= n) {
            writer.error();
            i = n;
          } else if (const uint8_t third = data[i + 2]; !in_range(third, 0x81, 0xFE)) {
            writer.error();  // second and third are read again
            i += 1;
          } else if (i + 3 >= n) {
            writer.error();
            i = n;
          } else if (const uint8_t fourth = data[i + 3]; !in_range(fourth, 0x30, 0x39)) {
            writer.error();  // second, third and fourth are read again
            i += 1;
          } else {
            // The digits have bases 10, 126 and 10 after the first byte: 0x90 0x30 0x81 0x30 gives
            // 15 * 12600 = 189000.
            const uint32_t pointer =
                (((first - 0x81u) * 10 + second - 0x30u) * 126 + third - 0x81u) * 10 + fourth - 0x30u;
            const uint32_t cp = ranges_code_point(pointer);
            if (cp != 0) {
              writer.code_point(cp);
            } else {
              writer.error();
            }
            i += 4;
          }
        } else {
          // A two-byte pointer the table leaves unmapped, or a bad trail byte;
          // an ASCII trail byte is read again.
          writer.error();
          i += second < 0x80 ? 1 : 2;
        }
      }
      out = writer.cursor();
    }
    writer.set_cursor(out);
  }
  return std::move(writer).finish();
}

}  // namespace quillmere::encoding::internal
