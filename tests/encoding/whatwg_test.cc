/*
 * Checks the lookup of encodings by label, their names, and the decoding of bytes in each family
 * of encodings to UTF-8. A label leads to an Encoding value, which decode() takes together with
 * the bytes; it gives back the text and a flag for replaced input. The tests follow the same path:
 * labels first, then names fed back through the label lookup, then decoding with the encoding
 * given directly. Many decoding rows settle how much input a failed sequence uses up, which
 * decides what text follows the U+FFFD.
 */
#include "encoding/whatwg.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillmere::encoding {
namespace {

using namespace std::string_literals;

struct LabelCase {
  const char* label;
  // Empty when the label must be refused. That covers unknown words and blank labels, but also
  // names such as "replacement" and "utf-7", for which no decoder may be chosen.
  std::optional<Encoding> encoding;
};

// Labels match in either letter case and with white space around them, so tabs, line ends and form
// feeds about "gbk" are dropped. Several labels lead to a wider encoding than they name: "latin1"
// and "ascii" give windows-1252, and "GB2312" gives GBK.
TEST(EncodingForLabel, FollowsTheLabelTable) {
  const LabelCase cases[] = {
      {"utf-8", Encoding::kUtf8},
      {"UTF8", Encoding::kUtf8},
      {"  \t\n\f\rgbk\r\n ", Encoding::kGbk},
      {"GB2312", Encoding::kGbk},
      {"x-gbk", Encoding::kGbk},
      {"gb18030", Encoding::kGb18030},
      {"latin1", Encoding::kWindows1252},
      {"ascii", Encoding::kWindows1252},
      {"iso-8859-9", Encoding::kWindows1254},
      {"iso-8859-11", Encoding::kWindows874},
      {"sjis", Encoding::kShiftJis},
      {"windows-31j", Encoding::kShiftJis},
      {"big5-hkscs", Encoding::kBig5},
      {"korean", Encoding::kEucKr},
      {"utf-16", Encoding::kUtf16Le},
      {"unicodefffe", Encoding::kUtf16Be},
      {"logical", Encoding::kIso8859_8I},
      {"x-mac-ukrainian", Encoding::kXMacCyrillic},
      {"koi8-ru", Encoding::kKoi8U},
      {"replacement", std::nullopt},
      {"x-user-defined", std::nullopt},
      {"iso-2022-kr", std::nullopt},
      {"utf-7", std::nullopt},
      {"gbk\v", std::nullopt},  // vertical tab is not white space here
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"an-impossibly-long-label-that-is-no-label", std::nullopt},
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(encoding_for_label(c.label), c.encoding) << c.label;
  }
}

TEST(EncodingName, RoundTripsThroughItsLabel) {
  // Steps through the enumerators by number, so it relies on their values running without gaps
  // from kUtf8 to kUtf16Le. An encoding numbered outside those two ends would not be visited.
  for (int e = static_cast<int>(Encoding::kUtf8); e <= static_cast<int>(Encoding::kUtf16Le); ++e) {
    const auto encoding = static_cast<Encoding>(e);
    EXPECT_EQ(encoding_for_label(encoding_name(encoding)), encoding) << encoding_name(encoding);
  }
  // The loop above cannot notice wrong capitals in a name, as the lookup ignores letter case, so a
  // few spellings are compared exactly.
  EXPECT_EQ(encoding_name(Encoding::kShiftJis), "Shift_JIS");
  EXPECT_EQ(encoding_name(Encoding::kIso8859_8I), "ISO-8859-8-I");
  EXPECT_EQ(encoding_name(Encoding::kUtf16Le), "UTF-16LE");
}

struct DecodeCase {
  const char* name;
  Encoding encoding;
  // Input in the encoding under test. Rows with zero bytes, such as the UTF-16 ones, need the s
  // suffix, or the string would end at the first zero.
  std::string bytes;
  std::string text;
  bool replaced;
};

// A std::string rather than a literal, so that the rows can join it to literals with +. It has to
// stand before the tables that use it.
const std::string kFffd = "\xEF\xBF\xBD";

// Where a sequence fails, the rows fix which bytes are read again. In GBK, 81 7F gives U+FFFD and
// then 7F, since an ASCII trail is put back, while in 81 FF the second byte is used up. In
// gb18030, 81 30 41 gives U+FFFD, "0" and "A"; 81 30 81 41 gives U+FFFD and "0", and then 81 41 is
// decoded as a pair of its own.
TEST(Decode, SpotChecksOfEachDecoder) {
  // ISO-2022-JP keeps state between bytes: an escape selects the character set for what follows.
  // One escape at the start passes silently, but a second with no character between them gives
  // U+FFFD, although both are known. An unknown escape loses just its ESC byte, so "(Z" comes out
  // as text.
  const DecodeCase cases[] = {
      // Single-byte.
      {"windows-1252 euro", Encoding::kWindows1252, "\x80", "\xE2\x82\xAC", false},
      {"windows-1252 0x81 is U+0081", Encoding::kWindows1252, "\x81", "\xC2\x81", false},
      {"windows-874 unmapped", Encoding::kWindows874, "a\xFC", "a" + kFffd, true},
      {"KOI8-U", Encoding::kKoi8U, "\xA4", "\xD1\x94", false},
      {"ISO-8859-8-I shares ISO-8859-8", Encoding::kIso8859_8I, "\xE0", "\xD7\x90", false},
      // GBK / gb18030.
      {"GBK pair", Encoding::kGbk, "\xC4\xE3", "\xE4\xBD\xA0", false},
      {"GBK 0x80 is the euro", Encoding::kGbk, "\x80", "\xE2\x82\xAC", false},
      {"GBK 0xFF", Encoding::kGbk, "\xFF", kFffd, true},
      {"GBK lead at end", Encoding::kGbk, "a\x81", "a" + kFffd, true},
      {"GBK lead, ASCII trail read again", Encoding::kGbk, "\x81\x7F", kFffd + "\x7F", true},
      {"GBK lead, 0xFF trail swallowed", Encoding::kGbk, "\x81\xFF" "a", kFffd + "a", true},
      {"gb18030 four bytes", Encoding::kGb18030, "\x81\x30\x81\x30", "\xC2\x80", false},
      {"gb18030 supplementary", Encoding::kGb18030, "\x90\x30\x81\x30", "\xF0\x90\x80\x80", false},
      {"gb18030 pointer 7457", Encoding::kGb18030, "\x81\x35\xF4\x37", "\xEE\x9F\x87", false},
      {"gb18030 unmapped four bytes", Encoding::kGb18030, "\x84\x31\xA5\x30", kFffd, true},
      {"gb18030 last four-byte code", Encoding::kGb18030, "\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF", false},
      {"gb18030 third byte bad: two read again", Encoding::kGb18030, "\x81\x30\x41", kFffd + "0A", true},
      {"gb18030 fourth byte bad: three read again", Encoding::kGb18030, "\x81\x30\x81\x41",
       kFffd + "0\xE4\xB8\x84", true},
      {"gb18030 cut after three", Encoding::kGb18030, "\x81\x30\x81", kFffd, true},
      // Big5.
      {"Big5 pair", Encoding::kBig5, "\xA4\x40", "\xE4\xB8\x80", false},
      {"Big5 two code points", Encoding::kBig5, "\x88\x62", "\xC3\x8A\xCC\x84", false},
      {"Big5 non-BMP", Encoding::kBig5, "\x87\x40", "\xE4\x8F\xB0", false},
      {"Big5 unmapped, ASCII read again", Encoding::kBig5, "\x80\x81\x41", kFffd + kFffd + "A", true},
      // EUC-JP.
      {"EUC-JP JIS X 0208", Encoding::kEucJp, "\xA4\xA2", "\xE3\x81\x82", false},
      {"EUC-JP katakana", Encoding::kEucJp, "\x8E\xB1", "\xEF\xBD\xB1", false},
      {"EUC-JP JIS X 0212", Encoding::kEucJp, "\x8F\xB0\xA1", "\xE4\xB8\x82", false},
      {"EUC-JP 8F cut", Encoding::kEucJp, "\x8F\xB0", kFffd, true},
      {"EUC-JP 8F then ASCII", Encoding::kEucJp, "\x8F\xB0\x41", kFffd + "A", true},
      // Shift_JIS.
      {"Shift_JIS pair", Encoding::kShiftJis, "\x82\xA0", "\xE3\x81\x82", false},
      {"Shift_JIS half-width", Encoding::kShiftJis, "\xB1", "\xEF\xBD\xB1", false},
      {"Shift_JIS 0x80", Encoding::kShiftJis, "\x80", "\xC2\x80", false},
      {"Shift_JIS user-defined area", Encoding::kShiftJis, "\xF0\x40", "\xEE\x80\x80", false},
      {"Shift_JIS 0xA0", Encoding::kShiftJis, "\xA0", kFffd, true},
      // EUC-KR.
      {"EUC-KR pair", Encoding::kEucKr, "\xB0\xA1", "\xEA\xB0\x80", false},
      {"EUC-KR bad trail", Encoding::kEucKr, "\xB0\x30", kFffd + "0", true},
      // ISO-2022-JP.
      {"ISO-2022-JP ASCII", Encoding::kIso2022Jp, "ab", "ab", false},
      {"ISO-2022-JP JIS X 0208", Encoding::kIso2022Jp, "\x1B$B$\"\x1B(B", "\xE3\x81\x82", false},
      {"ISO-2022-JP Roman", Encoding::kIso2022Jp, "\x1B(J\\~", "\xC2\xA5\xE2\x80\xBE", false},
      {"ISO-2022-JP katakana", Encoding::kIso2022Jp, "\x1B(I1", "\xEF\xBD\xB1", false},
      {"ISO-2022-JP two escapes in a row", Encoding::kIso2022Jp, "\x1B(B\x1B(Ba", kFffd + "a", true},
      {"ISO-2022-JP escape at start is fine", Encoding::kIso2022Jp, "\x1B(Ba", "a", false},
      {"ISO-2022-JP unknown escape", Encoding::kIso2022Jp, "\x1B(Z", kFffd + "(Z", true},
      {"ISO-2022-JP ESC at end", Encoding::kIso2022Jp, "a\x1B", "a" + kFffd, true},
      {"ISO-2022-JP ESC $ at end", Encoding::kIso2022Jp, "\x1B$", kFffd + "$", true},
      {"ISO-2022-JP trail cut", Encoding::kIso2022Jp, "\x1B$B$", kFffd, true},
      {"ISO-2022-JP SO", Encoding::kIso2022Jp, "\x0E", kFffd, true},
      {"ISO-2022-JP high byte", Encoding::kIso2022Jp, "\x80", kFffd, true},
      // UTF-16 without mark sniffing.
      {"UTF-16LE mark kept", Encoding::kUtf16Le, "\xFF\xFE" "A\0"s, "\xEF\xBB\xBF" "A", false},
      {"UTF-16BE odd byte", Encoding::kUtf16Be, "\x00"s "A\x00"s, "A" + kFffd, true},
      {"UTF-16BE lead then BMP unit", Encoding::kUtf16Be, "\xD8\x00\x00\x41"s, kFffd + "A", true},
  };
  for (const DecodeCase& c : cases) {
    const Decoded decoded = decode(c.encoding, c.bytes);
    // Text and flag are compared apart, so a decoder that repairs the text but forgets to report
    // it still fails.
    EXPECT_EQ(decoded.text, c.text) << c.name;
    EXPECT_EQ(decoded.replaced, c.replaced) << c.name;
  }
}

}  // namespace
}  // namespace quillmere::encoding
