/*
 * Checks a two-pass conversion from UTF-16 to UTF-8, in which a first call measures the output and
 * refuses unpaired surrogates, and a second writes into a buffer of that size. convert() joins the
 * passes, and the tests compare its result with bytes written out by hand, or with nullopt for a
 * refusal. Short texts are slid over sixteen starting offsets, while long ones repeat a mixed line
 * or a single character.
 */
#include "encoding/utf16_to_utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmere::encoding {
namespace {

// Both passes over `text`; nothing when the first refuses it.
std::optional<std::string> convert(const std::u16string& text) {
  std::vector<uint16_t> units(text.begin(), text.end());
  std::optional<size_t> length = utf8_length(units);
  if (!length) return std::nullopt;
  std::string out(*length, '\0');
  char* end = write_utf8(units, out.data());
  // The writer has to stop just where the measured length ends; any other end means that the two
  // passes disagree about some unit.
  EXPECT_EQ(end, out.data() + out.size());
  return out;
}

struct Case {
  const char* name;
  std::u16string text;
  std::optional<std::string> utf8;
};

// Each case is also run behind 0 to 15 ASCII units and before 9 more, so
// every character falls at every place of the eight-unit blocks.
TEST(Utf16ToUtf8, ConvertsOrRefusesAtEveryAlignment) {
  const Case cases[] = {
      {"empty", u"", ""},
      {"ASCII", u"plain text, 16 units", "plain text, 16 units"},
      {"U+007F and U+0080", u"\u007F\u0080", "\x7F\xC2\x80"},
      {"U+07FF and U+0800", u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
      {"Chinese", u"保存中文", "\xE4\xBF\x9D\xE5\xAD\x98\xE4\xB8\xAD\xE6\x96\x87"},
      {"U+D7FF and U+E000", u"\uD7FF\uE000", "\xED\x9F\xBF\xEE\x80\x80"},
      {"U+FFFF", u"\uFFFF", "\xEF\xBF\xBF"},
      {"pair, U+1F600", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"pair, U+10FFFF", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {"two pairs", u"\U00010000\U0001F600", "\xF0\x90\x80\x80\xF0\x9F\x98\x80"},
      {"NUL", std::u16string(3, u'\0'), std::string(3, '\0')},
      {"lone high", u"a\xD800z", std::nullopt},
      {"lone low", u"a\xDC00z", std::nullopt},
      {"high at the end", u"end\xDBFF", std::nullopt},
      {"reversed pair", u"\xDC00\xD800", std::nullopt},
      {"two highs", u"\xD800\xD800\xDC00", std::nullopt},
  };
  for (const Case& c : cases) {
    for (size_t before = 0; before < 16; ++before) {
      // With this tail a surrogate in last place is followed by '1', so "high at the end" is
      // refused here for the unit after it. A high surrogate that really ends the text is covered
      // in LongMixedText.
      std::u16string text = std::u16string(before, u'x') + c.text + u"123456789";
      std::optional<std::string> expected;
      // A refused case stays nullopt, whatever valid ASCII surrounds it.
      if (c.utf8) expected = std::string(before, 'x') + *c.utf8 + "123456789";
      EXPECT_EQ(convert(text), expected) << c.name << " behind " << before;
    }
  }
}

TEST(Utf16ToUtf8, LongMixedText) {
  std::u16string unit = u"## 第一节 Section\n\n夹着 some English words。\U0001F600\n";
  std::string unit8 =
      "## \xE7\xAC\xAC\xE4\xB8\x80\xE8\x8A\x82 Section\n\n\xE5\xA4\xB9\xE7\x9D\x80 some English "
      "words\xE3\x80\x82\xF0\x9F\x98\x80\n";
  std::u16string text;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    text += unit;
    expected += unit8;
  }
  EXPECT_EQ(convert(text), expected);
  text.back() = 0xD83D;  // now a high surrogate with nothing after it
  EXPECT_EQ(convert(text), std::nullopt);
}

// Runs long enough that the counting's lanes are emptied on the way.
TEST(Utf16ToUtf8, LongRunsOfOneWidth) {
  // The three characters take one, two and three bytes, so 300,000 units have to measure as
  // 300,000, 600,000 and 900,000 bytes.
  for (auto [unit, utf8] : {std::pair{u'a', std::string("a")}, std::pair{u'\u00E9', std::string("\xC3\xA9")},
                            std::pair{u'\u4E2D', std::string("\xE4\xB8\xAD")}}) {
    std::u16string text(300'000, unit);
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) expected += utf8;
    EXPECT_EQ(convert(text), expected);
  }
}

}  // namespace
}  // namespace quillmere::encoding
