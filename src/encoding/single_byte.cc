/*
 * Decodes encodings in which one byte is one character. The table row is chosen once, then each
 * block copies ASCII and looks up the other bytes as ready-made UTF-8. Output goes through a local
 * pointer, which is synchronised with the writer around errors and at the end of a block.
 */
#include <cstdint>

#include "encoding/ascii_run.h"
#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {

Decoded decode_single_byte(Encoding encoding, std::string_view bytes) {
  // Row 0 stays in use if no row matches, so a wrong encoding is not reported.
  const uint32_t* table = kSingleByteUtf8[0];
  for (int row = 0; row < kSingleByteCount; ++row) {
    if (kSingleByteEncodings[row] == encoding) table = kSingleByteUtf8[row];
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  Utf8Writer writer(n, n * 2);
  size_t i = 0;
  while (i < n) {
    const size_t block_end = std::min(n, i + kBlockSize);
    writer.reserve_block(block_end - i);
    char* out = writer.cursor();
    while (i < block_end) {
      const uint8_t byte = data[i];
      if (byte < 0x80) {
        // Sixteen at a time when they come in runs, else this one.
        const size_t run_end = copy_ascii(data, i, block_end, out);
        if (run_end == i) {
          *out++ = static_cast<char>(byte);
          ++i;
        } else {
          i = run_end;
        }
        continue;
      }
      ++i;
      const uint32_t entry = table[byte - 0x80];
      if (entry != 0) {
        // U+00E9 is packed as 0x0200A9C3: C3 A9 is the text, and the 2 moves out.
        std::memcpy(out, &entry, 4);
        out += entry >> 24;
      } else {
        writer.set_cursor(out);
        writer.error();
        out = writer.cursor();
      }
    }
    writer.set_cursor(out);
  }
  return std::move(writer).finish();
}

}  // namespace quillmere::encoding::internal
