#include <cstdint>

#include "encoding/ascii_run.h"
#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {

Decoded decode_euc_kr(std::string_view bytes) {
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
      if (trail >= 0x41 && trail <= 0xFE) cp = kEucKr[(lead - 0x81u) * 190 + trail - 0x41u];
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
