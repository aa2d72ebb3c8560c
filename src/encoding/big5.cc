#include <cstdint>

#include "encoding/decode_loop.h"
#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {

Decoded decode_big5(std::string_view bytes) {
  return decode_with_step(bytes, [](const uint8_t* data, size_t& i, size_t n, Utf8Writer& writer) {
    const uint8_t lead = data[i];
    if (lead == 0x80 || lead == 0xFF) {
      writer.error();
      i += 1;
      return;
    }
    if (i + 1 >= n) {
      writer.error();  // a lead byte cut off by the end
      i = n;
      return;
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
  });
}

}  // namespace quillmere::encoding::internal
