/*
 * Checks how the raw bytes of a file become UTF-8 text plus the name of the encoding that read
 * them. The first tests call decode_document, which chooses the reading itself: a byte order mark
 * settles it, unmarked valid UTF-8 is taken as it is, and other bytes go to a detected encoding or
 * to GBK. The last test hands decode_with_guess a fixed guess, so the rules for giving up a guess
 * in favour of GBK are checked without depending on the detector's answer.
 */
#include "encoding/decode_document.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::encoding {
namespace {

using namespace std::string_literals;

struct DocumentCase {
  const char* name;
  // Rows that contain a NUL byte use the s suffix. A std::string built from a plain literal ends
  // at the first NUL, so FF FE 41 00 would arrive as three bytes.
  std::string bytes;
  std::string text;
  std::string encoding;
};

TEST(DecodeDocument, MarksAndValidUtf8) {
  const DocumentCase cases[] = {
      {"empty file", "", "", "UTF-8"},
      {"UTF-16 LE", "\xFF\xFE\x41\x00"s, "A", "UTF-16 LE"},
      {"UTF-16 BE", "\xFE\xFF\x00\x41"s, "A", "UTF-16 BE"},
      {"odd last byte dropped", "\xFF\xFE\x41\x00\x42"s, "A", "UTF-16 LE"},
      {"odd last byte dropped, BE", "\xFE\xFF\x00\x41\x00"s, "A", "UTF-16 BE"},
      {"LE mark alone", "\xFF\xFE", "", "UTF-16 LE"},
      {"BE mark alone", "\xFE\xFF", "", "UTF-16 BE"},
      {"lone high surrogate", "\xFF\xFE\x00\xD8\x41\x00"s, "\xEF\xBF\xBD" "A", "UTF-16 LE"},
      {"lone low surrogate", "\xFE\xFF\xDC\x00\x00\x41"s, "\xEF\xBF\xBD" "A", "UTF-16 BE"},
      {"high surrogate at the end", "\xFF\xFE\x41\x00\x3D\xD8"s, "A\xEF\xBF\xBD", "UTF-16 LE"},
      {"high surrogate, then an odd byte", "\xFF\xFE\x3D\xD8\x00"s, "\xEF\xBF\xBD", "UTF-16 LE"},
      {"surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", "UTF-16 LE"},
      {"FF FE 00 00 is UTF-16, NUL kept", "\xFF\xFE\x00\x00"s, "\0"s, "UTF-16 LE"},
      {"UTF-8 mark", "\xEF\xBB\xBF" "abc", "abc", "UTF-8 BOM"},
      {"UTF-8 mark, invalid byte", "\xEF\xBB\xBF\xFF", "\xEF\xBF\xBD", "UTF-8 BOM"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", "", "UTF-8 BOM"},
      {"UTF-8 mark, truncated sequence", "\xEF\xBB\xBF\xE4\xBD", "\xEF\xBF\xBD", "UTF-8 BOM"},
      {"UTF-8 mark, maximal subparts", "\xEF\xBB\xBF\xF0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "UTF-8 BOM"},
      {"UTF-8 mark, second mark kept", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF", "UTF-8 BOM"},
      {"Chinese UTF-8", "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C",
       "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C", "UTF-8"},
      {"control characters and CR LF kept", "a\r\nb\0c\x1B"s, "a\r\nb\0c\x1B"s, "UTF-8"},
  };
  for (const DocumentCase& c : cases) {
    // The mark picks the byte order and is not part of the text. FF FE 3D D8 00 DE gives the units
    // D83D DE00, one pair, so U+1F600 as F0 9F 98 80. A trailing half unit vanishes without a
    // replacement, but a surrogate with no partner becomes one EF BF BD. After a UTF-8 mark, E4 BD
    // is a possible start that was cut off and gives one replacement, while F0 80 80 gives three,
    // because 80 cannot follow F0.
    const DecodedText decoded = decode_document(c.bytes);
    EXPECT_EQ(decoded.text, c.text) << c.name;
    EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
    // Handing the bytes over must not change the answer.
    const DecodedText taken = decode_document(std::string(c.bytes));
    EXPECT_EQ(taken.text, c.text) << c.name << " (taken over)";
    EXPECT_EQ(taken.encoding, c.encoding) << c.name << " (taken over)";
  }
}

TEST(DecodeDocument, BytesThatAreNotUtf8GoToTheDetector) {
  // The detector's answer varies with its tuning; what holds is that these
  // are read by a detected encoding (or the GBK fallback), never as UTF-8,
  // and always give valid text.
  const std::string cases[] = {
      "\xEF\xBB",  // a cut-off mark
      "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7\xA3\xAC\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xB2\xE2\xCA\xD4",
      "\xFF",
      "\xC0\xAF",  // overlong '/'
  };
  for (const std::string& bytes : cases) {
    const DecodedText decoded = decode_document(bytes);
    EXPECT_NE(decoded.encoding, "UTF-8") << testing::PrintToString(bytes);
    EXPECT_NE(decoded.encoding, "UTF-8 BOM") << testing::PrintToString(bytes);
    // No input here is empty, so an empty result would mean content was lost without even a
    // replacement character to show for it.
    EXPECT_FALSE(decoded.text.empty()) << testing::PrintToString(bytes);
  }
}

TEST(DecodeDocument, GbkTextIsReadAsGbkOrItsSuperset) {
  // 你好，世界。这是一个测试文件，用来检查编码识别。 in GBK.
  const std::string gbk =
      "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA1\xA3\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6"
      "\xB2\xE2\xCA\xD4\xCE\xC4\xBC\xFE\xA3\xAC\xD3\xC3\xC0\xB4\xBC\xEC\xB2\xE9\xB1\xE0"
      "\xC2\xEB\xCA\xB6\xB1\xF0\xA1\xA3";
  // The same 24 characters: 48 bytes in GBK, 72 here, since each of them takes three bytes in
  // UTF-8.
  const std::string utf8 =
      "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C\xE3\x80\x82\xE8\xBF\x99"
      "\xE6\x98\xAF\xE4\xB8\x80\xE4\xB8\xAA\xE6\xB5\x8B\xE8\xAF\x95\xE6\x96\x87\xE4\xBB\xB6"
      "\xEF\xBC\x8C\xE7\x94\xA8\xE6\x9D\xA5\xE6\xA3\x80\xE6\x9F\xA5\xE7\xBC\x96\xE7\xA0\x81"
      "\xE8\xAF\x86\xE5\x88\xAB\xE3\x80\x82";
  const DecodedText decoded = decode_document(gbk);
  EXPECT_EQ(decoded.text, utf8) << decoded.encoding;
  // The sample holds two-byte characters only, which GBK and gb18030 read alike, so the name may
  // differ while the text may not.
  EXPECT_TRUE(decoded.encoding == "GBK" || decoded.encoding == "gb18030" ||
              decoded.encoding == "GBK fallback")
      << decoded.encoding;

  // A file larger than the detector judges at once is confirmed by decoding
  // it whole; that reading is the text, with the detected name.
  std::string large_gbk, large_utf8;
  // Each round adds 49 bytes of GBK, 98,000 in the end. Unlike the short sample, this input must
  // come back under exactly one name.
  for (int i = 0; i < 2000; ++i) {
    large_gbk += gbk + "\n";
    large_utf8 += utf8 + "\n";
  }
  const DecodedText large = decode_document(large_gbk);
  EXPECT_EQ(large.text, large_utf8) << large.encoding;
  EXPECT_EQ(large.encoding, "GBK");
}

struct GuessCase {
  const char* name;
  std::string bytes;
  Encoding guess;
  std::string text;
  std::string encoding;
};

TEST(DecodeWithGuess, FallsBackToGbkWhenTheGuessReplaces) {
  const GuessCase cases[] = {
      {"guess fits", "\xC4\xE3\xBA\xC3", Encoding::kGbk, "\xE4\xBD\xA0\xE5\xA5\xBD", "GBK"},
      {"guess named as the standard spells it", "caf\xE9", Encoding::kWindows1252, "caf\xC3\xA9",
       "windows-1252"},
      // A damaged Shift_JIS, EUC-JP, EUC-KR or Big5 file keeps its own
      // reading: GBK would make gibberish of all of it.
      {"Shift_JIS guess meets an invalid lead", "\xC4\xE3\xFD", Encoding::kShiftJis,
       "\xEF\xBE\x84\xEF\xBF\xBD", "Shift_JIS"},
      {"Shift_JIS guess, mostly malformed", "\xFD\xFD\xC4", Encoding::kShiftJis,
       "\xEE\x91\xA6\xEF\xBF\xBD", "GBK fallback"},
      {"UTF-8 guess on bytes that are not UTF-8", "\xC4\xE3\xBA\xC3", Encoding::kUtf8,
       "\xE4\xBD\xA0\xE5\xA5\xBD", "GBK fallback"},
      {"fallback keeps the GBK replacements", "\xFF\xFF\xC4\xE3", Encoding::kEucKr,
       "\xEF\xBF\xBD\xEF\xBF\xBD\xE4\xBD\xA0", "GBK fallback"},
      {"damaged EUC-KR keeps its reading", "\xC4\xE3\xFF", Encoding::kEucKr,
       "\xEC\xBD\xB1\xEF\xBF\xBD", "EUC-KR"},
      {"damaged GBK guess is the GBK fallback", "\xC4\xE3\xFF", Encoding::kGbk,
       "\xE4\xBD\xA0\xEF\xBF\xBD", "GBK fallback"},
      {"single-byte guess with an unmapped byte", "\xC4\xE3\xFF", Encoding::kWindows874,
       "\xE4\xBD\xA0\xEF\xBF\xBD", "GBK fallback"},
  };
  for (const GuessCase& c : cases) {
    // The kind of guess matters as well as the damage. For multi-byte guesses, C4 E3 FF as EUC-KR
    // has one replacement in two characters and is kept, while FF FF C4 E3 has two in three and
    // goes to GBK, even though GBK replaces both FF bytes too. The windows-874 guess is dropped
    // for a single unmapped byte among three. A GBK guess that replaces gives the same text either
    // way, so only its name changes.
    const DecodedText decoded = decode_with_guess(c.bytes, c.guess);
    EXPECT_EQ(decoded.text, c.text) << c.name;
    EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
  }
}

}  // namespace
}  // namespace quillmere::encoding
