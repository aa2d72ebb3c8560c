#include "app/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillmere::app {
namespace {

TEST(JsonText, WritesJsonThatDecodesToTheText) {
  const struct {
    const char* row;
    std::string text;
    std::string json;
  } rows[] = {
      {"empty", "", R"("")"},
      {"plain", "data:image/png;base64,AAAA", R"("data:image/png;base64,AAAA")"},
      {"quote and backslash", "C:\\a \"b\"", R"("C:\\a \"b\"")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other controls", std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"non-ASCII copied", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\""},
      {"line separator copied", "\xE2\x80\xA8", "\"\xE2\x80\xA8\""},
      {"mixed", "a\xE4\xB8\xAD\nb", "\"a\xE4\xB8\xAD\\nb\""},
      {"invalid byte replaced", "a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
      {"cut-off sequence replaced", "\xE4\xB8", "\"\xEF\xBF\xBD\""},
      {"escapes at the ends of 16-byte steps",
       std::string(15, 'a') + "\n" + std::string(15, 'b') + "\"\\" + std::string(14, 'c') + "\x1f",
       "\"aaaaaaaaaaaaaaa\\nbbbbbbbbbbbbbbb\\\"\\\\cccccccccccccc\\u001f\""},
      {"no escapes in a long run, DEL and non-ASCII included",
       std::string(40, 'x') + "\x7f\xC3\xA9" + std::string(20, ' '),
       "\"" + std::string(40, 'x') + "\x7f\xC3\xA9" + std::string(20, ' ') + "\""},
  };
  for (const auto& row : rows) {
    const std::string json = json_string(row.text);
    EXPECT_EQ(json, row.json) << row.row;
    if (row.text.find('\xFF') == std::string::npos && row.text != "\xE4\xB8") {
      EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), row.text) << row.row;
    }
  }
}

TEST(JsonText, AppendsAfterWhatIsThere) {
  std::string out = "{\"path\":";
  append_json_string(out, "/tmp/\xE4\xB8\xAD.md");
  EXPECT_EQ(out, "{\"path\":\"/tmp/\xE4\xB8\xAD.md\"");
}

}  // namespace
}  // namespace quillmere::app
