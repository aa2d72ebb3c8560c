// Output buffer shared by the decoders: UTF-8 written through a raw cursor
// into a string that grows in large steps. Internal to the decoders.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "encoding/whatwg.h"

namespace quillmere::encoding::internal {

// No decoder writes more than this many bytes per input byte it finally
// consumes (an error writes U+FFFD, three bytes, and consumes at least one);
// a few more cover a sequence that ends past a block.
inline constexpr size_t kMaxOutputPerByte = 3;
inline constexpr size_t kBlockSlack = 32;
// Input is decoded in blocks so the room check runs once per block.
inline constexpr size_t kBlockSize = 64 * 1024;

// Packed table entries and multi-byte stores are written in memory order.
static_assert(std::endian::native == std::endian::little, "decoders assume a little-endian machine");

class Utf8Writer {
 public:
  // `expected_output` is the size the text will most likely have for
  // `input_size` bytes; sizing the buffer right up front, with room for the
  // last block's worst case, saves copying it while it grows.
  Utf8Writer(size_t input_size, size_t expected_output) {
    text_.resize(expected_output + std::min(input_size, kBlockSize) * kMaxOutputPerByte + kBlockSlack);
    pos_ = text_.data();
  }

  // Makes room for `bytes` more bytes; call before each block.
  void reserve(size_t bytes) {
    size_t used = static_cast<size_t>(pos_ - text_.data());
    if (text_.size() - used < bytes) {
      text_.resize(std::max(text_.size() + text_.size() / 2, used + bytes));
      pos_ = text_.data() + used;
    }
  }

  // Room for a block of `input_bytes` input bytes.
  void reserve_block(size_t input_bytes) {
    reserve(input_bytes * kMaxOutputPerByte + kBlockSlack);
  }

  char* cursor() { return pos_; }
  void set_cursor(char* pos) { pos_ = pos; }

  void ascii(uint8_t byte) { *pos_++ = static_cast<char>(byte); }

  // A table entry: UTF-8 bytes from the low end, length in the top byte
  // (stored as is, so this relies on a little-endian machine).
  // Writes four bytes and keeps the length, so it needs four bytes of room.
  void packed(uint32_t entry) {
    std::memcpy(pos_, &entry, 4);
    pos_ += entry >> 24;
  }

  // Any scalar value (never a surrogate).
  void code_point(uint32_t cp) {
    auto* p = reinterpret_cast<unsigned char*>(pos_);
    if (cp < 0x80) {
      p[0] = static_cast<unsigned char>(cp);
      pos_ += 1;
    } else if (cp < 0x800) {
      p[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      p[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      pos_ += 2;
    } else if (cp < 0x10000) {
      p[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
      p[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      p[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      pos_ += 3;
    } else {
      p[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
      p[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      p[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      p[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      pos_ += 4;
    }
  }

  // U+FFFD for a decoding error.
  void error() {
    std::memcpy(pos_, "\xEF\xBF\xBD", 3);
    pos_ += 3;
    ++replacements_;
  }

  Decoded finish() && {
    text_.resize(static_cast<size_t>(pos_ - text_.data()));
    return Decoded{std::move(text_), replacements_ != 0, replacements_};
  }

 private:
  std::string text_;
  char* pos_;
  size_t replacements_ = 0;
};

}  // namespace quillmere::encoding::internal
