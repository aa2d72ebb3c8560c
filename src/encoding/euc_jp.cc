#include <cstdint>

#include "encoding/decode_loop.h"
#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {
namespace {

inline bool in_jis_range(uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; }

}  // namespace

Decoded decode_euc_jp(std::string_view bytes) {
  return decode_with_step(bytes, [](const uint8_t* data, size_t& i, size_t n, Utf8Writer& writer) {
    const uint8_t lead = data[i];
    if (lead != 0x8E && lead != 0x8F && !in_jis_range(lead)) {
      writer.error();
      i += 1;
      return;
    }
    if (i + 1 >= n) {
      writer.error();  // a lead byte cut off by the end
      i = n;
      return;
    }
    const uint8_t second = data[i + 1];
    if (lead == 0x8E && second >= 0xA1 && second <= 0xDF) {
      writer.code_point(0xFF61 - 0xA1 + second);  // half-width katakana
      i += 2;
      return;
    }
    if (lead == 0x8F && in_jis_range(second)) {
      // JIS X 0212: the second byte becomes the lead of a pair.
      if (i + 2 >= n) {
        writer.error();
        i = n;
        return;
      }
      const uint8_t third = data[i + 2];
      const uint32_t cp = in_jis_range(third) ? kJis0212[(second - 0xA1u) * 94 + third - 0xA1u] : 0;
      if (cp != 0) {
        writer.code_point(cp);
        i += 3;
      } else {
        writer.error();
        i += third < 0x80 ? 2 : 3;  // an ASCII byte is read again
      }
      return;
    }
    const uint32_t cp =
        in_jis_range(lead) && in_jis_range(second) ? kJis0208[(lead - 0xA1u) * 94 + second - 0xA1u] : 0;
    if (cp != 0) {
      writer.code_point(cp);
      i += 2;
    } else {
      writer.error();
      i += second < 0x80 ? 1 : 2;  // an ASCII byte is read again
    }
  });
}

}  // namespace quillmere::encoding::internal
