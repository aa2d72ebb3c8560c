/*
 * Checks a strict UTF-8 validator and a decoder that repairs bad input, both against tables of
 * byte strings. The validity rows take code points at the edges of the sequence lengths, then
 * forms that must fail, then errors and characters placed behind ASCII runs of several lengths.
 * The decoding rows compare the repaired text and also a flag, because the text alone cannot tell
 * an inserted U+FFFD from one that was in the input.
 */
#include "encoding/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::encoding {
namespace {

using namespace std::string_literals;

struct ValidityCase {
  const char* name;
  // A std::string can hold a zero byte, but a row with one needs the s suffix: built from a plain
  // literal, "abc\0def" would end after "abc".
  std::string bytes;
  bool valid;
};

TEST(IsValidUtf8, StrictWellFormedness) {
  const ValidityCase cases[] = {
      {"empty", "", true},
      {"ASCII with NUL", "abc\0def"s, true},
      {"U+007F", "\x7F", true},
      {"U+0080", "\xC2\x80", true},
      {"U+07FF", "\xDF\xBF", true},
      {"U+0800", "\xE0\xA0\x80", true},
      {"U+D7FF", "\xED\x9F\xBF", true},
      {"U+E000", "\xEE\x80\x80", true},
      {"U+FFFF", "\xEF\xBF\xBF", true},
      {"U+10000", "\xF0\x90\x80\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"overlong NUL", "\xC0\x80", false},
      {"overlong C1", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"surrogate D800", "\xED\xA0\x80", false},
      {"surrogate DFFF", "\xED\xBF\xBF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"FF", "\xFF", false},
      {"lone continuation", "\x80", false},
      {"truncated two", "\xC3", false},
      {"truncated three", "\xE4\xBD", false},
      {"truncated four", "\xF0\x9F\x98", false},
      {"bad continuation", "\xE4\x41\xA0", false},
      {"mark EF BB", "\xEF\xBB", false},
      {"error after a long ASCII run", std::string(200, 'a') + "\xFF", false},
      {"error inside a 64-byte block", std::string(70, 'a') + "\x80" + std::string(70, 'b'), false},
      {"valid after a long ASCII run", std::string(130, 'a') + "\xE4\xBD\xA0" + std::string(33, 'b'), true},
      {"sequence crossing a 16-byte step", std::string(15, 'a') + "\xF0\x9F\x98\x80" + std::string(20, 'c'), true},
      {"error after a 16-byte ASCII run", std::string(16, 'a') + "\x80", false},
      {"error after a 17-byte ASCII run", std::string(17, 'a') + "\xC3", false},
      {"short words between CJK", "\xE4\xB8\xAD" + std::string(5, 'w') + "\xE6\x96\x87" + std::string(16, 'w') + "\xE6\x96\x87", true},
      {"error at the end of a short word", "\xE4\xB8\xAD" + std::string(5, 'w') + "\xE6\x96", false},
  };
  for (const ValidityCase& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.name;
  }
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
  // True when the decoder put in a U+FFFD itself; one already encoded in the input leaves it
  // false.
  bool replaced;
};

// A cut sequence that was valid so far counts as one error, so F0 9F 98 at the end gives a single
// U+FFFD. A byte that cannot follow its lead starts a new error: ED A0 80 gives three, since A0 is
// not allowed after ED and neither A0 nor 80 can begin a character.
TEST(DecodeUtf8, OneReplacementPerMaximalInvalidSubsequence) {
  const std::string fffd = "\xEF\xBF\xBD";
  const DecodeCase cases[] = {
      {"valid", "a\xE4\xBD\xA0", "a\xE4\xBD\xA0", false},
      {"encoded U+FFFD is no error", "\xEF\xBF\xBD", fffd, false},
      {"truncated at the end", "\xF0\x9F\x98", fffd, true},
      {"truncated before ASCII", "\xE4\xBD" "A", fffd + "A", true},
      {"overlong: each byte", "\xC0\xAF", fffd + fffd, true},
      {"surrogate: each byte", "\xED\xA0\x80", fffd + fffd + fffd, true},
      {"F4 90: each byte", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, true},
      {"E0 A0 then bad", "\xE0\xA0\xC0", fffd + fffd, true},
      {"F1 80 80 then end", "\xF1\x80\x80", fffd, true},
      {"invalid among ASCII", std::string(40, 'x') + "\xFF" + std::string(40, 'y'),
       std::string(40, 'x') + fffd + std::string(40, 'y'), true},
  };
  for (const DecodeCase& c : cases) {
    const Decoded decoded = decode_utf8(c.bytes);
    EXPECT_EQ(decoded.text, c.text) << c.name;
    EXPECT_EQ(decoded.replaced, c.replaced) << c.name;
  }
}

}  // namespace
}  // namespace quillmere::encoding
