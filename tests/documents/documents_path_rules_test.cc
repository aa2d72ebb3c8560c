// The pure rules: path tests in both flavours, path text, messages, the
// dialog filter, I/O failure texts and the Base64 encoder.
#include <errno.h>

#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "documents/base64.h"
#include "documents/document_filter.h"
#include "documents/image_data.h"
#include "documents/io_failure.h"
#include "documents/messages.h"
#include "documents/path_rules.h"
#include "documents/path_text.h"
#include "documents/utf8.h"

namespace quillmere::documents {
namespace {

// A row keeps the two answers apart because a path can be absolute and still be refused:
// C:\notes\a.mdx is absolute, but its extension is not accepted. No accepted row is relative.
struct DocumentPathCase {
  const char* path;
  bool absolute;
  bool accepted;
};

// Puts one row to both rule functions under a flavour passed as an argument, so Windows rules can
// be checked on a POSIX host and the other way round.
void expect_document_path_rules(const DocumentPathCase& row, PathFlavour flavour) {
  // The expectations below sit in a shared helper, so a failure would show the same source line
  // for each row; the trace adds which path was being tested.
  SCOPED_TRACE(std::string("path: ") + row.path);
  EXPECT_EQ(is_absolute_path(row.path, flavour), row.absolute);
  Status verdict = check_document_path(row.path, flavour);
  EXPECT_EQ(verdict.has_value(), row.accepted);
  // error() is asked for only after a refusal. A verdict that disagrees with the row has been
  // reported by the EXPECT above, which does not stop the helper.
  if (!verdict) {
    EXPECT_EQ(verdict.error(), kUnsupportedDocumentPath);
  }
}

TEST(WindowsPathRules, AbsoluteAndDocumentPathTests) {
  const DocumentPathCase cases[] = {
      {R"(C:\notes\a.md)", true, true},
      {R"(C:/notes/README.MD)", true, true},
      {R"(\\server\share\b.Markdown)", true, true},
      {R"(\\?\C:\notes\c.txt)", true, true},
      {R"(C:notes\a.md)", false, false},
      {R"(\notes\a.md)", false, false},
      {R"(a.md)", false, false},
      {R"(C:\notes\.md)", true, false},
      {R"(C:\notes\a.md.bak)", true, false},
      {R"(C:\notes\a.mdx)", true, false},
      {R"(C:\notes\a.)", true, false},
      {R"(C:\notes\a.md\)", true, true},
      {R"(C:\notes\..)", true, false},
      {"", false, false},
      // Beyond the rows above: every prefix form and the component rules.
      {R"(\\?\UNC\server\share\d.md)", true, true},
      {R"(\\?\Volume{1234}\e.txt)", true, true},
      {R"(\\.\C:\notes\f.md)", true, true},
      {R"(//server/share/g.md)", true, true},
      {R"(\\server)", false, false},
      {R"(\\server\share)", true, false},
      {R"(C:\)", true, false},
      {R"(C:)", false, false},
      {R"(C:\notes\\\.\a.md\.\)", true, true},
      {R"(C:\notes\..md)", true, true},
      {R"(C:\notes\A.TxT)", true, true},
      {R"(C:\notes\a.ＭＤ)", true, false},  // fullwidth capitals are not folded
      {"C:\\notes\\a.m\xFF", true, false},  // an extension that is not UTF-8
      {"C:\\notes\\\xFF.md", true, true},   // only the extension must be UTF-8
      {R"(C:\notes\a.doc)", true, false},
      // In a verbatim path only `\` separates: here the whole rest is the
      // prefix, so there is no file name.
      {R"(\\?\C:/notes/a.md)", true, false},
      {R"(\\?\C:\notes/a.md)", true, true},
  };
  for (const DocumentPathCase& row : cases) expect_document_path_rules(row, PathFlavour::kWindows);
}

// Here a leading slash alone decides whether a path is absolute, so C:\notes\a.md is relative in
// this flavour although the Windows table accepts it. The component rules are the same as there:
// //notes//./a.md/./ comes down to the name a.md, and /notes/..md has the stem "." and the
// extension md.
TEST(PosixPathRules, AbsoluteAndDocumentPathTests) {
  const DocumentPathCase cases[] = {
      {"/home/u/notes/a.md", true, true},
      {"/home/u/notes/README.MD", true, true},
      {"/srv/share/b.Markdown", true, true},
      {"/notes/c.txt", true, true},
      {"notes/a.md", false, false},
      {"./a.md", false, false},
      {"a.md", false, false},
      {"/notes/.md", true, false},
      {"/notes/a.md.bak", true, false},
      {"/notes/a.mdx", true, false},
      {"/notes/a.", true, false},
      {"/notes/a.md/", true, true},
      {"/notes/..", true, false},
      {"", false, false},
      {"/", true, false},
      {"//notes//./a.md/./", true, true},
      {"/notes/..md", true, true},
      {"/notes/a.ＭＤ", true, false},
      {"/notes/a.m\xFF", true, false},
      {"/notes/a\\b.md", true, true},  // a backslash is an ordinary character
      {R"(C:\notes\a.md)", false, false},
  };
  for (const DocumentPathCase& row : cases) expect_document_path_rules(row, PathFlavour::kPosix);
}

// The fields are optional because absent and empty are different answers: README has no extension
// at all, while "a." has one that is the empty string.
struct AnatomyCase {
  const char* path;
  std::optional<std::string> name;
  std::optional<std::string> extension;
  std::optional<std::string> parent;
};

// Takes one path apart with the three functions and compares each part with the row. The checks
// are independent, so one wrong part does not hide another.
void expect_anatomy(const AnatomyCase& row, PathFlavour flavour) {
  SCOPED_TRACE(std::string("path: ") + row.path);
  std::optional<std::string_view> name = file_name(row.path, flavour);
  // The view is copied into an optional string to match the row's type. A missing name stays
  // nullopt in the copy and does not turn into "".
  EXPECT_EQ(name ? std::optional<std::string>(*name) : std::nullopt, row.name);
  std::optional<std::string_view> extension = file_extension(row.path, flavour);
  // The same copy keeps "a." (present, empty) apart from README (absent); comparing plain strings
  // would merge the two.
  EXPECT_EQ(extension ? std::optional<std::string>(*extension) : std::nullopt, row.extension);
  EXPECT_EQ(parent_folder(row.path, flavour), row.parent);
}

TEST(WindowsPathRules, FileNameExtensionAndParent) {
  // Marks an absent part in the rows, as opposed to "", which means present but empty.
  const std::nullopt_t none = std::nullopt;
  const AnatomyCase cases[] = {
      {R"(C:\notes\a.md)", "a.md", "md", R"(C:\notes)"},
      {R"(C:\a.md)", "a.md", "md", R"(C:\)"},
      {R"(C:/notes/a.md)", "a.md", "md", "C:/notes"},
      {R"(C:\notes\\a.md)", "a.md", "md", R"(C:\notes)"},
      {R"(C:\notes\a.md\)", "a.md", "md", R"(C:\notes)"},
      {R"(C:\notes\.\a.md\.)", "a.md", "md", R"(C:\notes)"},
      {R"(C:\notes\a.tar.gz)", "a.tar.gz", "gz", R"(C:\notes)"},
      {R"(C:\notes\.md)", ".md", none, R"(C:\notes)"},
      {R"(C:\notes\..md)", "..md", "md", R"(C:\notes)"},
      {R"(C:\notes\a.)", "a.", "", R"(C:\notes)"},
      {R"(C:\notes\README)", "README", none, R"(C:\notes)"},
      {R"(\\server\share\b.md)", "b.md", "md", R"(\\server\share\)"},
      {R"(\\?\C:\c.txt)", "c.txt", "txt", R"(\\?\C:\)"},
      {R"(\\?\C:\notes/a.md)", "notes/a.md", "md", R"(\\?\C:\)"},
      {R"(\\?\UNC\server\share\d.md)", "d.md", "md", R"(\\?\UNC\server\share\)"},
      {R"(\\.\pipe\x.md)", "x.md", "md", R"(\\.\pipe\)"},
      {R"(C:\)", none, none, none},
      {R"(C:\notes\..)", none, none, none},
      {R"(\\server\share)", none, none, none},
      {R"(C:a.md)", "a.md", "md", "C:"},
      {"a.md", "a.md", "md", none},
      {"", none, none, none},
  };
  for (const AnatomyCase& row : cases) expect_anatomy(row, PathFlavour::kWindows);
}

// The root is kept as the parent and repeated slashes before it collapse: /a.md and //a.md both
// give "/". A lone relative name such as a.md has no parent, rather than an empty one, whereas
// notes/a.md has the parent notes.
TEST(PosixPathRules, FileNameExtensionAndParent) {
  const std::nullopt_t none = std::nullopt;
  const AnatomyCase cases[] = {
      {"/notes/a.md", "a.md", "md", "/notes"},
      {"/a.md", "a.md", "md", "/"},
      {"//a.md", "a.md", "md", "/"},
      {"/notes//a.md", "a.md", "md", "/notes"},
      {"/notes/a.md/", "a.md", "md", "/notes"},
      {"/notes/./a.md/.", "a.md", "md", "/notes"},
      {"/notes/a.tar.gz", "a.tar.gz", "gz", "/notes"},
      {"/notes/.md", ".md", none, "/notes"},
      {"/notes/..md", "..md", "md", "/notes"},
      {"/notes/a.", "a.", "", "/notes"},
      {"/notes/README", "README", none, "/notes"},
      {"/", none, none, none},
      {"/notes/..", none, none, none},
      {"notes/a.md", "a.md", "md", "notes"},
      {"a.md", "a.md", "md", none},
      {"", none, none, none},
  };
  for (const AnatomyCase& row : cases) expect_anatomy(row, PathFlavour::kPosix);
}

// A high surrogate directly followed by a low one becomes a single four-byte character: D83D DE00
// is U+1F600, in UTF-8 F0 9F 98 80. A surrogate without its partner becomes U+FFFD, in UTF-8 EF BF
// BD. In the row with two highs and a low, the first high is replaced and the second still pairs,
// giving U+10000; a decoder that consumed two units on a bad pair would lose it.
TEST(PathText, Utf16UnitsBecomeUtf8WithUnpairedSurrogatesReplaced) {
  struct Case {
    const char* label;
    std::u16string units;
    std::string text;
  };
  const Case cases[] = {
      {"ascii", u"C:\\notes\\a.md", "C:\\notes\\a.md"},
      {"chinese", u"C:\\笔记\\说明.md", "C:\\笔记\\说明.md"},
      {"pair", u"C:\\\xD83D\xDE00.md", "C:\\\xF0\x9F\x98\x80.md"},
      {"lone high", u"C:\\\xD800.md", "C:\\\xEF\xBF\xBD.md"},
      {"lone low", u"C:\\\xDC00.md", "C:\\\xEF\xBF\xBD.md"},
      {"high at end", u"C:\\a\xD800", "C:\\a\xEF\xBF\xBD"},
      {"low before high", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high then high then low", u"\xD800\xD800\xDC00",
       "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {"empty", u"", ""},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(path_text_from_utf16(row.units), row.text) << row.label;
  }
}

// Checks the direction from text to UTF-16 units and then the way back, so both conversions have
// to agree on replacements and on surrogate pairs.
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
    // The way back is compared with the cleaned text, not with row.text, because a bad byte does
    // not survive: C:\a\xFF.md becomes U+FFFD in the units and returns as EF BF BD.
    EXPECT_EQ(path_text_from_utf16(row.units), path_text_from_bytes(row.text)) << row.label;
  }
}

// The number of replacements depends on how far a sequence could still have been valid. E4 B8 is a
// correct start of a three-byte character, so its two bytes give one U+FFFD. ED may not be
// followed by A0, so ED A0 80 gives three, one per byte. C0 can never start a character, so C0 AF
// gives two.
TEST(PathText, PosixBytesBecomeUtf8) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"/home/u/笔记.md", "/home/u/笔记.md"},
      {"/a\xFF.md", "/a\xEF\xBF\xBD.md"},
      {"/a\xE4\xB8.md", "/a\xEF\xBF\xBD.md"},            // truncated sequence: one U+FFFD
      {"/a\xED\xA0\x80.md", "/a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.md"},  // encoded surrogate
      {"/a\xC0\xAF", "/a\xEF\xBF\xBD\xEF\xBF\xBD"},      // overlong form
  };
  for (const Case& row : cases) {
    EXPECT_EQ(path_text_from_bytes(row.bytes), row.text) << row.bytes;
    // Whatever the input bytes, the result has to be valid UTF-8; this would also catch a row
    // whose expected text was itself written wrongly.
    EXPECT_TRUE(is_valid_utf8(path_text_from_bytes(row.bytes))) << row.bytes;
  }
}

// STREQ compares the characters, not the pointers. The wording is pinned here, so changing a
// message means changing this test with it.
TEST(Messages, AreExactlyTheFixedTexts) {
  EXPECT_STREQ(kUnsupportedDocumentPath, "仅支持绝对路径下的 .md/.markdown/.txt 文件");
  EXPECT_STREQ(kNoParentFolder, "目标路径没有父目录");
  EXPECT_STREQ(kImagePathNotAbsolute, "图片路径必须是绝对路径");
  EXPECT_STREQ(kUnsupportedImageType, "仅支持 PNG/JPEG/GIF/WebP/BMP 图片");
  EXPECT_STREQ(kImageTooLarge, "图片超过 20 MB 限制");
  EXPECT_STREQ(kFailedToWriteWholeBuffer, "failed to write whole buffer");
  // A relative path and a wrong extension are refused with the same text.
  EXPECT_EQ(check_document_path("a.md", PathFlavour::kWindows).error(),
            check_document_path(R"(C:\notes\a.doc)", PathFlavour::kWindows).error());
}

// The vector comparison depends on order, so moving md from the first place fails even with the
// same three extensions. The extensions carry no leading dot.
TEST(DocumentFilter, IsMarkdownTxtWithMdFirst) {
  FileFilter filter = document_filter();
  EXPECT_EQ(filter.name, "Markdown/TXT");
  EXPECT_EQ(filter.extensions, (std::vector<std::string>{"md", "markdown", "txt"}));
}

// The code numbers are Linux errno values and the wording is that of glibc; a C library that words
// its messages differently, for example for EIO, fails these rows.
TEST(IoFailureText, IsTheSystemMessageAndTheCode) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {ENOENT, "No such file or directory (os error 2)"},
      {EACCES, "Permission denied (os error 13)"},
      {EISDIR, "Is a directory (os error 21)"},
      {ENOSPC, "No space left on device (os error 28)"},
      {EIO, "Input/output error (os error 5)"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(io_failure_text(host_error(row.code)), row.text) << row.code;
  }
}

// Backslashes are doubled and quotation marks escaped inside the added quotes, so C:\say "hi"
// becomes "C:\\say \"hi\"". An empty path still gives a pair of quotes and so stays visible in a
// message.
TEST(IoFailureText, QuotesPathsWithEscapes) {
  struct Case {
    const char* path;
    const char* quoted;
  };
  const Case cases[] = {
      {"/tmp/notes/.tmpAb12Cd", R"("/tmp/notes/.tmpAb12Cd")"},
      {R"(C:\notes\.tmpAb12Cd)", R"("C:\\notes\\.tmpAb12Cd")"},
      {R"(C:\say "hi")", R"("C:\\say \"hi\"")"},
      {"", R"("")"},
  };
  for (const Case& row : cases) EXPECT_EQ(quoted_path(row.path), row.quoted) << row.path;
  // at_path takes a finished failure text and appends the quoted path, so the system message and
  // its code stay unchanged in front.
  EXPECT_EQ(at_path("No such file or directory (os error 2)", "/x/.tmpAAAAAA"),
            R"(No such file or directory (os error 2) at path "/x/.tmpAAAAAA")");
}

TEST(ImageMediaType, FollowsTheExtensionInAnyAsciiCase) {
  struct Case {
    const char* path;
    std::optional<std::string_view> type;
  };
  const Case cases[] = {
      {R"(C:\pics\a.png)", "image/png"},    {R"(C:\pics\Photo.JPG)", "image/jpeg"},
      {R"(C:\pics\a.Jpeg)", "image/jpeg"},  {R"(C:\pics\a.GIF)", "image/gif"},
      {R"(C:\pics\a.webp)", "image/webp"},  {R"(C:\pics\a.bmp)", "image/bmp"},
      {R"(C:\pics\a.tar.png)", "image/png"}, {R"(C:\pics\a.png\)", "image/png"},
      {R"(C:\pics\a.svg)", std::nullopt},   {R"(C:\pics\a.jpe)", std::nullopt},
      {R"(C:\pics\a.tiff)", std::nullopt},  {R"(C:\pics\README)", std::nullopt},
      {R"(C:\pics\a.)", std::nullopt},      {R"(C:\pics\.png)", std::nullopt},
      {R"(C:\pics\a.png.bak)", std::nullopt}, {R"(C:\pics\..)", std::nullopt},
      {R"(C:\pics\a.ＰＮＧ)", std::nullopt},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(image_media_type(row.path, PathFlavour::kWindows), row.type) << row.path;
  }
}

// The textbook encoder, one character at a time, to compare against.
std::string reference_base64(const std::string& bytes) {
  static const char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Only the lowest count bits are still waiting for output. Older bits move upwards and out of
  // the word, and the mask with 63 hides those that remain, so bits never needs clearing.
  uint32_t bits = 0;
  int count = 0;
  // Reading the bytes as unsigned matters: with a signed char, 0xFB would be sign-extended and its
  // upper ones would overwrite the waiting bits.
  for (unsigned char byte : bytes) {
    bits = (bits << 8) | byte;
    count += 8;
    // At most four bits wait when a byte arrives, so count never passes 12. Three bytes run
    // through 8, 10 and 12 bits and give one, one and two characters, leaving nothing over.
    while (count >= 6) {
      count -= 6;
      out += alphabet[(bits >> count) & 63];
    }
  }
  // Two or four leftover bits are filled with zeros on the right. For "f" (01100110) the loop
  // emits 011001, which is Z; the remaining 10 becomes 100000, which is g, and padding makes it
  // "Zg==".
  if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
  while (out.size() % 4) out += '=';
  return out;
}

// The rows grow by one byte from nothing to "foobar", so each remainder of a division by three,
// and with it each amount of padding, occurs more than once.
TEST(Base64, MatchesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) EXPECT_EQ(base64_encode(plain), encoded) << plain;
  // The three bytes split into the six-bit values 62, 63, 62, 63, the last two places of the
  // alphabet, which the text rows above never reach.
  EXPECT_EQ(base64_encode(std::string("\xFB\xFF\xBF", 3)), "+/+/");
}

// Besides the encoded text this checks base64_length, which has to give the padded size from the
// byte count alone: 1 and 3 bytes give 4, and 4 bytes give 8.
TEST(Base64, MatchesTheReferenceForEveryLengthAndByte) {
  // The seed is fixed and the C++ standard defines this generator's output, so a failing length
  // fails again with the same bytes on the next run.
  std::mt19937 random(20240611);
  for (size_t length = 0; length < 200; ++length) {
    std::string bytes(length, '\0');
    // The cast keeps the low eight bits of each 32-bit number, so bytes from 0 to 255, zeros among
    // them, can occur.
    for (char& byte : bytes) byte = static_cast<char>(random());
    // ASSERT ends the test at the first length that differs, which is the shortest failing one.
    ASSERT_EQ(base64_encode(bytes), reference_base64(bytes)) << "length " << length;
    ASSERT_EQ(base64_length(length), reference_base64(bytes).size()) << "length " << length;
  }
}

}  // namespace
}  // namespace quillmere::documents
