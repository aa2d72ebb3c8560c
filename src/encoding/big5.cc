#include <cstdint>

#include "encoding/ascii_run.h"
#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {

Decoded decode_big5(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  Utf8Writer writer(n, n / 2 * 3);
  size_t i = 0;
  while (i < n) {
    const size_t block_end = std::min(n, i + kBlockSize);
    writer.reserve_block(block_end - i);
    while (i < block_end) {
      const uint8_t lead = data[i];
      if (lead < 0x80) {
        write_ascii_run(data, i, block_end, writer);
        continue;
      }
      if (lead == 0x80 || lead == 0xFF) {
        writer.error();
        i += 1;
        continue;
      }
      if (i + 1 >= n) {
        writer.error();  // a lead byte cut off by the end
        i = n;
        continue;
      }
      const uint8_t trail = data[i + 1];
      uint32_t cp = 0;
      if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)) {
        const uint32_t pointer = (lead - 0x81u) * 157 + trail - (trail < 0x7F ? 0x40u : 0x62u);
        // Four pointers stand for a letter and a combining mark.
        switch (pointer) {
          case 1133: writer.code_point(0x00CA); cp = 0x0304; break;
          case 1135: writer.code_point(0x00CA); cp = 0x030C; break;
          case 1164: writer.code_point(0x00EA); cp = 0x0304; break;
          case 1166: writer.code_point(0x00EA); cp = 0x030C; break;
          default: cp = kBig5[pointer];
        }
      }
      if (cp != 0) {
        writer.code_point(cp);
        i += 2;
      } else {
        writer.error();
        i += trail < 0x80 ? 1 : 2;  // an ASCII trail byte is read again
      }
    }
  }
  return std::move(writer).finish();
}

}  // namespace quillmere::encoding::internal
