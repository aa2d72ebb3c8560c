/*
 * Checks the conversion of UTF-16 to UTF-8 in one run or two. measure_halves refuses text with an
 * unpaired surrogate, otherwise cuts it into runs and works out the UTF-8 length; write_halves_at
 * then hands the converted pieces to a sink, each with its offset. The expected bytes come from
 * converting the same text in one piece, so a wrong cut, length or offset shows up as a
 * difference.
 */
#include "encoding/utf16_halves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "encoding/utf16_to_utf8.h"
#include "encoding/utf8.h"

namespace quillmere::encoding {
namespace {

// The pair decodes as 10000 + (D83D - D800) * 400 + (DE00 - DC00) = 1F600, all in hex.
constexpr uint16_t kHigh = 0xD83D;  // U+1F600 is D83D DE00
constexpr uint16_t kLow = 0xDE00;

// `size` units of mixed ASCII and Chinese, with `units` written over them
// from `at` on.
std::vector<uint16_t> text_of(size_t size, size_t at = 0, std::vector<uint16_t> units = {}) {
  std::vector<uint16_t> text(size);
  // Every seventh unit takes three bytes in UTF-8 and the others one, so offsets in units and
  // bytes drift apart: 100 units make 130 bytes. Mixing up the two would be noticed.
  for (size_t i = 0; i < size; ++i) text[i] = i % 7 == 0 ? 0x4E2D : static_cast<uint16_t>('a' + i % 26);
  for (size_t i = 0; i < units.size(); ++i) text[at + i] = units[i];
  return text;
}

// The whole text converted on this thread, in one piece.
std::string converted(const std::vector<uint16_t>& units) {
  // Needs text whose surrogates are all paired, because the length is dereferenced unchecked. The
  // test calls it only after measure_halves has accepted the text.
  std::string out(*utf8_length(units), '\0');
  write_utf8(units, out.data());
  return out;
}

// Collects what the writers hand over, each piece where it belongs.
struct Collected {
  // Must have its full size before writing starts. The sink never resizes it, so two threads can
  // copy into separate ranges without holding the lock.
  std::string bytes;
  std::mutex mutex;
  size_t pieces = 0;
  bool every_piece_valid = true;

  Utf8Sink sink() {
    return [this](size_t at, std::string_view piece) {
      if (at + piece.size() > bytes.size()) return false;
      std::memcpy(bytes.data() + at, piece.data(), piece.size());
      // The writers may call from two threads, and the fields below are shared between them,
      // unlike the ranges copied above.
      std::lock_guard<std::mutex> lock(mutex);
      ++pieces;
      every_piece_valid = every_piece_valid && is_valid_utf8(piece);
      return true;
    };
  }
};

struct Case {
  const char* name;
  std::vector<uint16_t> units;
  std::optional<size_t> first_run;  // the first run's units; nothing when refused
  size_t runs = 1;
};

TEST(Utf16Halves, CutsMeasuresAndWritesBothHalves) {
  constexpr size_t kLong = kUnitsForTwoThreads;
  constexpr size_t kMiddle = kLong / 2;
  // A pair is never cut. With the high unit at kMiddle - 1 and the low one at kMiddle, the first
  // run grows to kMiddle + 1 units; pairs that end or start at the middle leave the cut where it
  // is.
  const Case cases[] = {
      {"plain", text_of(100), 100},
      {"empty", {}, 0},
      {"just below two threads", text_of(kLong - 1), kLong - 1},
      {"plain, two halves", text_of(kLong), kMiddle, 2},
      {"odd length, two halves", text_of(kLong + 1), kMiddle, 2},
      {"pair across the middle stays in the first half",
       text_of(kLong, kMiddle - 1, {kHigh, kLow}), kMiddle + 1, 2},
      {"pair ending at the middle", text_of(kLong, kMiddle - 2, {kHigh, kLow}), kMiddle, 2},
      {"pair starting at the middle", text_of(kLong, kMiddle, {kHigh, kLow}), kMiddle, 2},
      {"pair across a piece of the writer", text_of(100000, 16 * 1024 - 1, {kHigh, kLow}),
       100000},
      {"unpaired high", text_of(100, 50, {kHigh}), std::nullopt},
      {"unpaired low", text_of(100, 50, {kLow}), std::nullopt},
      {"unpaired high at the end", text_of(100, 99, {kHigh}), std::nullopt},
      {"unpaired high before the middle", text_of(kLong, kMiddle - 1, {kHigh}), std::nullopt},
      {"unpaired low after the middle", text_of(kLong, kMiddle, {kLow}), std::nullopt},
      {"unpaired high at the end of two halves", text_of(kLong, kLong - 1, {kHigh}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Utf16Halves> halves = measure_halves(c.units);
    ASSERT_EQ(halves.has_value(), c.first_run.has_value());
    if (!halves) continue;
    ASSERT_EQ(halves->runs.size(), c.runs);
    EXPECT_EQ(halves->runs[0].units.size(), *c.first_run);
    const std::string expected = converted(c.units);
    EXPECT_EQ(halves->utf8_length, expected.size());

    Collected out;
    // Writing at offset 3 leaves three stars before the text and 8 - 3 = 5 after it, so a stray
    // write on either side is seen.
    out.bytes.assign(expected.size() + 8, '*');  // room past the end stays untouched
    EXPECT_TRUE(write_halves_at(*halves, 3, out.sink()));
    EXPECT_EQ(out.bytes.substr(0, 3), "***");
    EXPECT_EQ(out.bytes.substr(3, expected.size()), expected);
    EXPECT_EQ(out.bytes.substr(3 + expected.size()), "*****");
    // Fails if a character is split between two pieces, even when the joined bytes are right. The
    // row with its pair at units 16383 and 16384 aims at this.
    EXPECT_TRUE(out.every_piece_valid);
  }
}

TEST(Utf16Halves, AFailedPieceFailsTheWholeText) {
  const std::vector<uint16_t> units = text_of(kUnitsForTwoThreads);
  std::optional<Utf16Halves> halves = measure_halves(units);
  ASSERT_TRUE(halves);
  // With a start offset of 0, the second half begins right where the first half's bytes end.
  const size_t second_half_at = halves->runs[0].utf8_length;
  // Only the second half's first piece is refused: the first half succeeds.
  Utf8Sink refuses_second = [&](size_t at, std::string_view) { return at != second_half_at; };
  EXPECT_FALSE(write_halves_at(*halves, 0, refuses_second));
  Utf8Sink refuses_all = [](size_t, std::string_view) { return false; };
  // The short text takes the path with a single run. Its temporaries live until the whole
  // expression ends, so they outlast the write.
  EXPECT_FALSE(write_halves_at(*measure_halves(text_of(10)), 0, refuses_all));
}

}  // namespace
}  // namespace quillmere::encoding
