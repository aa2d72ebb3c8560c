// A long UTF-16 text (a JavaScript string) to UTF-8 on two threads. From
// kUnitsForTwoThreads units on, the text is cut in two halves; each half is
// measured (utf8_length) and later written (write_utf8) on a thread of its
// own, the second half's UTF-8 right after the first's, so both can go
// straight into one buffer made for the whole, such as a shared file.
// Below that size a thread costs more than it saves: one run, this thread.
//
// A surrogate pair across the middle stays whole, in the first half. A text
// with an unpaired surrogate has no UTF-8 form and is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillmere::encoding {

inline constexpr size_t kUnitsForTwoThreads = size_t{1} << 20;

// A run of a text's units and its length in UTF-8.
struct Utf16Run {
  std::span<const uint16_t> units;
  size_t utf8_length = 0;
};

// A text as one run, or two halves, and its whole length in UTF-8.
struct Utf16Halves {
  std::vector<Utf16Run> runs;
  size_t utf8_length = 0;
};

// `units` cut and measured as above; nothing when they are not well-formed.
// The runs point into `units`, which must outlive them.
std::optional<Utf16Halves> measure_halves(std::span<const uint16_t> units);

// Takes UTF-8 `bytes` for offset `at` of the output; false when it could
// not. Called from two threads at once, for ranges that do not overlap.
using Utf8Sink = std::function<bool(size_t at, std::string_view bytes)>;

// Writes well-formed `units` to `sink` as UTF-8 from offset `at` on, a piece
// at a time through a buffer small enough to stay in the cache (a piece
// never ends inside a pair); false once the sink refuses a piece.
bool write_utf8_at(std::span<const uint16_t> units, size_t at, const Utf8Sink& sink);

// Writes `text`'s runs to `sink` from offset `at` on, both halves at once;
// true when the sink took every piece of both.
bool write_halves_at(const Utf16Halves& text, size_t at, const Utf8Sink& sink);

}  // namespace quillmere::encoding
