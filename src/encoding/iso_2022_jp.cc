#include <cstdint>

#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf8_writer.h"

namespace quillmere::encoding::internal {
namespace {

enum class State { kAscii, kRoman, kKatakana, kLeadByte, kTrailByte, kEscapeStart, kEscape };

constexpr int kEnd = -1;

}  // namespace

// The standard's state machine, one byte per step. A byte that the standard
// puts back into the stream is read again by not advancing (or stepping back).
Decoded decode_iso_2022_jp(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  Utf8Writer writer(n, n);
  State state = State::kAscii;
  State output_state = State::kAscii;
  int lead = 0;
  bool output = false;  // set by an escape, cleared by what follows it
  size_t i = 0;
  size_t block_end = 0;
  for (;;) {
    if (i >= block_end && i < n) {
      block_end = std::min(n, i + kBlockSize);
      writer.reserve_block(block_end - i);
    }
    const int byte = i < n ? data[i] : kEnd;
    switch (state) {
      case State::kAscii:
      case State::kRoman:
        if (byte == 0x1B) {
          state = State::kEscapeStart;
          ++i;
          break;
        }
        if (byte == kEnd) return std::move(writer).finish();
        output = false;
        ++i;
        if (byte <= 0x7F && byte != 0x0E && byte != 0x0F) {
          if (state == State::kRoman && byte == 0x5C) {
            writer.code_point(0x00A5);
          } else if (state == State::kRoman && byte == 0x7E) {
            writer.code_point(0x203E);
          } else {
            writer.ascii(static_cast<uint8_t>(byte));
          }
        } else {
          writer.error();
        }
        break;
      case State::kKatakana:
        if (byte == 0x1B) {
          state = State::kEscapeStart;
          ++i;
          break;
        }
        if (byte == kEnd) return std::move(writer).finish();
        output = false;
        ++i;
        if (byte >= 0x21 && byte <= 0x5F) {
          writer.code_point(0xFF61 - 0x21 + byte);
        } else {
          writer.error();
        }
        break;
      case State::kLeadByte:
        if (byte == 0x1B) {
          state = State::kEscapeStart;
          ++i;
          break;
        }
        if (byte == kEnd) return std::move(writer).finish();
        output = false;
        ++i;
        if (byte >= 0x21 && byte <= 0x7E) {
          lead = byte;
          state = State::kTrailByte;
        } else {
          writer.error();
        }
        break;
      case State::kTrailByte:
        if (byte == 0x1B) {
          state = State::kEscapeStart;
          writer.error();
          ++i;
          break;
        }
        state = State::kLeadByte;
        if (byte == kEnd) {
          writer.error();  // the end is read again in the lead byte state
          break;
        }
        ++i;
        if (byte >= 0x21 && byte <= 0x7E) {
          const uint32_t cp = kJis0208[(lead - 0x21) * 94 + byte - 0x21];
          if (cp != 0) {
            writer.code_point(cp);
          } else {
            writer.error();
          }
        } else {
          writer.error();
        }
        break;
      case State::kEscapeStart:
        if (byte == 0x24 || byte == 0x28) {
          lead = byte;
          state = State::kEscape;
          ++i;
          break;
        }
        // The byte is read again in the state before the escape.
        output = false;
        state = output_state;
        writer.error();
        break;
      case State::kEscape: {
        const int escape_lead = lead;
        lead = 0;
        bool recognised = true;
        State next = State::kAscii;
        if (escape_lead == 0x28 && byte == 0x42) {
          next = State::kAscii;
        } else if (escape_lead == 0x28 && byte == 0x4A) {
          next = State::kRoman;
        } else if (escape_lead == 0x28 && byte == 0x49) {
          next = State::kKatakana;
        } else if (escape_lead == 0x24 && (byte == 0x40 || byte == 0x42)) {
          next = State::kLeadByte;
        } else {
          recognised = false;
        }
        if (recognised) {
          state = output_state = next;
          ++i;
          // Two escapes in a row with nothing between them are an error.
          const bool escaped_before = output;
          output = true;
          if (escaped_before) writer.error();
        } else {
          // The escape's second byte and this one are read again.
          i -= 1;
          output = false;
          state = output_state;
          writer.error();
        }
        break;
      }
    }
  }
}

}  // namespace quillmere::encoding::internal
