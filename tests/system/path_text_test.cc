// Path text: native paths, UTF-16 on Windows and bytes on POSIX, as the
// UTF-8 text the page receives, and back.
#include <string>

#include <gtest/gtest.h>

#include "encoding/utf8.h"
#include "system/path_text.h"

namespace quillmere::system {
namespace {

TEST(PathText, Utf16UnitsBecomeUtf8WithUnpairedSurrogatesReplaced) {
  struct Case {
    const char* label;
    std::u16string units;
    std::string text;
  };
  // A high surrogate pairs only with a low one directly after it: D83D DE00 is 0x10000 + (0x3D <<
  // 10) + 0x200 = U+1F600, or F0 9F 98 80 in UTF-8. In D800 D800 DC00 the first unit is replaced
  // and the second must still be free to pair, giving U+10000. A \x escape takes in every hex
  // digit behind it, so the text that follows one must not start with 0-9 or a-f.
  const Case cases[] = {
      {"ascii", u"C:\\notes\\a.md", "C:\\notes\\a.md"},
      {"chinese", u"C:\\笔记\\说明.md", "C:\\笔记\\说明.md"},
      {"pair", u"C:\\\xD83D\xDE00.md", "C:\\\xF0\x9F\x98\x80.md"},
      {"lone high", u"C:\\\xD800.md", "C:\\\xEF\xBF\xBD.md"},
      {"lone low", u"C:\\\xDC00.md", "C:\\\xEF\xBF\xBD.md"},
      {"high at end", u"C:\\a\xD800", "C:\\a\xEF\xBF\xBD"},
      {"low before high", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high then high then low", u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {"empty", u"", ""},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(path_text_from_utf16(row.units), row.text) << row.label;
  }
}

TEST(PathText, TextBecomesUtf16UnitsAndBack) {
  struct Case {
    const char* label;
    std::string text;
    std::u16string units;
  };
  const Case cases[] = {
      {"ascii", "C:/notes/a.md", u"C:/notes/a.md"},
      {"two and three bytes", "C:\\Ünï\\笔记.md", u"C:\\Ünï\\笔记.md"},
      {"four bytes", "C:\\\xF0\x9F\x98\x80.md", u"C:\\\xD83D\xDE00.md"},
      {"not utf-8", "C:\\a\xFF.md", u"C:\\a\xFFFD.md"},
      {"empty", "", u""},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(path_units_from_text(row.text), row.units) << row.label;
    // The way back is compared with the cleaned bytes, not with row.text, because a replaced byte
    // cannot be recovered: FF comes back as U+FFFD.
    EXPECT_EQ(path_text_from_utf16(row.units), path_text_from_bytes(row.text)) << row.label;
  }
}

TEST(PathText, PosixBytesBecomeUtf8) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // E4 B8 is a proper start of a sequence and gives one U+FFFD. A0 cannot follow ED and C0 cannot
  // begin a sequence, so in those rows each byte is replaced separately.
  const Case cases[] = {
      {"/home/u/笔记.md", "/home/u/笔记.md"},
      {"/a\xFF.md", "/a\xEF\xBF\xBD.md"},
      {"/a\xE4\xB8.md", "/a\xEF\xBF\xBD.md"},  // truncated sequence: one U+FFFD
      {"/a\xED\xA0\x80.md", "/a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.md"},  // encoded surrogate
      {"/a\xC0\xAF", "/a\xEF\xBF\xBD\xEF\xBF\xBD"},                        // overlong form
  };
  for (const Case& row : cases) {
    EXPECT_EQ(path_text_from_bytes(row.bytes), row.text) << row.bytes;
    EXPECT_TRUE(encoding::is_valid_utf8(path_text_from_bytes(row.bytes))) << row.bytes;
  }
}

}  // namespace
}  // namespace quillmere::system
