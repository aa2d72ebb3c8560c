/*
 * Decodes Shift_JIS, one character or error per call of the lambda. Some leads are settled alone;
 * the others join with a trail into a pointer for kJis0208, the table the ISO-2022-JP decoder also
 * reads.
 */
#include <cstdint>

#include "encoding/decode_loop.h"
#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {

Decoded decode_shift_jis(std::string_view bytes) {
  return decode_with_step(bytes, [](const uint8_t* data, size_t& i, size_t n, Utf8Writer& writer) {
    const uint8_t lead = data[i];
    if (lead == 0x80) {
      writer.code_point(0x80);
      i += 1;
      return;
    }
    if (lead >= 0xA1 && lead <= 0xDF) {
      writer.code_point(0xFF61 - 0xA1 + lead);  // half-width katakana
      i += 1;
      return;
    }
    if (lead == 0xA0 || lead >= 0xFD) {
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
    if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) {
      // Leads 0x81 to 0x9F and 0xE0 to 0xFC form one run of 188-trail rows, and trails skip 0x7F:
      // 0xE0 0x80 gives 31 * 188 + 63 = 5891.
      const uint32_t pointer = (lead - (lead < 0xA0 ? 0x81u : 0xC1u)) * 188 + trail -
                               (trail < 0x7F ? 0x40u : 0x41u);
      if (pointer >= 8836 && pointer <= 10715) {
        // Computed without the table: 0xF0 0x40 is pointer 8836, so U+E000.
        cp = 0xE000 - 8836 + pointer;  // the user-defined area
      } else {
        cp = kJis0208[pointer];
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
