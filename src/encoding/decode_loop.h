// The loop the multi-byte decoders share: input in blocks, ASCII runs
// copied sixteen bytes at a time, every other byte handed to the decoder's
// own step. Internal to the decoders.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoding/ascii_run.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {

// Decodes `bytes`. `step(data, i, n, writer)` is called with data[i] >= 0x80
// and must write what that sequence decodes to and move i past it (never
// beyond n). Inlined into each decoder, so the loop costs nothing extra.
template <typename Step>
Decoded decode_with_step(std::string_view bytes, Step step) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  Utf8Writer writer(n, n / 2 * 3);
  size_t i = 0;
  while (i < n) {
    const size_t block_end = std::min(n, i + kBlockSize);
    writer.reserve_block(block_end - i);
    while (i < block_end) {
      if (data[i] < 0x80) {
        write_ascii_run(data, i, block_end, writer);
      } else {
        step(data, i, n, writer);
      }
    }
  }
  return std::move(writer).finish();
}

}  // namespace quillmere::encoding::internal
