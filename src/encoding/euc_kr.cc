/*
 * Each call of the lambda decodes one character or error at data[i] and moves i past what it used.
 * It needs a non-ASCII byte there, since a smaller lead would wrap the index arithmetic.
 */
#include <cstdint>

#include "encoding/decode_loop.h"
#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {

Decoded decode_euc_kr(std::string_view bytes) {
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
    // Each lead has a row of 190 trails: 0xB0 0xA1 gives 47 * 190 + 96 = 9026.
    if (trail >= 0x41 && trail <= 0xFE) cp = kEucKr[(lead - 0x81u) * 190 + trail - 0x41u];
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
