// The byte road's wire format without a window: how a call sent as bytes is
// read, and which bodies are refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge/frame_format.h"

namespace quillmere::bridge {
namespace {

using nlohmann::json;

// A body as the page builds it: the strings, the header, its length.
std::string body_of(const std::vector<std::pair<std::string, std::string>>& strings,
                    json header_without_bytes) {
  // The strings come first, end to end, then the header, a newline and the header's length in
  // decimal. One string "ab" named "text" gives ab, then a header with "bytes":[["text",2]], then
  // the newline and length.
  std::string body;
  json pieces = json::array();
  for (const auto& [member, text] : strings) {
    body += text;
    // Lengths count bytes, not characters: the two Chinese characters in the first test take 6.
    pieces.push_back(json::array({member, text.size()}));
  }
  header_without_bytes["bytes"] = pieces;
  std::string header = header_without_bytes.dump();
  // The length stands last so that a reader can find the header from the end of the body. It does
  // not count the newline.
  return body + header + "\n" + std::to_string(header.size());
}

TEST(BridgeBytes, ReadsACallSentAsBytes) {
  // The text itself contains a newline, quotes and a backslash, so the reader has to cut by length
  // and not search for the first newline or unescape anything.
  std::string text = "\xe4\xb8\xad\xe6\x96\x87 \"quoted\" \\ \n line";
  std::string body = body_of({{"text", text}, {"extra", "x"}},
                             json{{"id", 9}, {"name", "save_document"}, {"args", {{"path", "/a.md"}}}});
  Result<BridgeCall> call = decode_framed_call(body, "main", true);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call.value().id, "9");
  EXPECT_EQ(call.value().name, "save_document");
  // The strings join the members that the header already had in args.
  EXPECT_EQ(call.value().args, (json{{"path", "/a.md"}, {"text", text}, {"extra", "x"}}));
  EXPECT_EQ(call.value().sent_as_bytes, (std::vector<std::string>{"text", "extra"}));
  EXPECT_EQ(call.value().window_label, "main");
  EXPECT_TRUE(call.value().from_app_origin);

  // An empty string still has to appear in args as a member, although it adds no bytes to the
  // body.
  Result<BridgeCall> empty_text = decode_framed_call(
      body_of({{"text", ""}}, json{{"id", 1}, {"name", "x"}, {"args", json::object()}}), "main",
      false);
  ASSERT_TRUE(empty_text);
  EXPECT_EQ(empty_text.value().args, (json{{"text", ""}}));
  EXPECT_FALSE(empty_text.value().from_app_origin);
}

TEST(BridgeBytes, RefusesMalformedBodies) {
  const json call{{"id", 1}, {"name", "save_document"}, {"args", {{"path", "/a.md"}}}};
  // Appends the correct length, so that a row fails for its strings or header and not for its
  // framing: "[]" becomes "[]", a newline and 2.
  auto with_header = [](std::string strings, std::string header) {
    return strings + header + "\n" + std::to_string(header.size());
  };
  // The raw bodies test the length: "{}" with 3 asks for more bytes than precede the newline, and
  // 00000000002 is refused although its value is 2. The huge piece length is the largest 64-bit
  // number, so adding it to an offset would wrap around. The UTF-8 rows name the right byte
  // counts, which leaves the encoding as their only fault.
  const struct {
    const char* row;
    std::string body;
  } rows[] = {
      {"empty", ""},
      {"no length", "abc"},
      {"length not decimal", "{}\nx1"},
      {"length with a sign", "{}\n+2"},
      {"length too long", "{}\n00000000002"},
      {"length past the start", "{}\n3"},
      {"nothing after the newline", "{}\n"},
      {"header not JSON", with_header("", "{nope")},
      {"header not an object", with_header("", "[]")},
      {"no bytes list", with_header("", R"({"id":1,"name":"x","args":{}})")},
      {"bytes not a list", with_header("", R"({"id":1,"name":"x","args":{},"bytes":{}})")},
      {"piece not a pair", with_header("ab", R"({"id":1,"name":"x","args":{},"bytes":[["t"]]})")},
      {"piece length negative", with_header("ab", R"({"id":1,"name":"x","args":{},"bytes":[["t",-2]]})")},
      {"piece length not a number", with_header("ab", R"({"id":1,"name":"x","args":{},"bytes":[["t","2"]]})")},
      {"piece member not a string", with_header("ab", R"({"id":1,"name":"x","args":{},"bytes":[[1,2]]})")},
      {"strings longer than named", with_header("abc", R"({"id":1,"name":"x","args":{},"bytes":[["t",2]]})")},
      {"strings shorter than named", with_header("a", R"({"id":1,"name":"x","args":{},"bytes":[["t",2]]})")},
      {"a huge length", with_header("a", R"({"id":1,"name":"x","args":{},"bytes":[["t",18446744073709551615]]})")},
      {"member also in args", with_header("ab", R"({"id":1,"name":"x","args":{"t":"y"},"bytes":[["t",2]]})")},
      {"member named twice", with_header("ab", R"({"id":1,"name":"x","args":{},"bytes":[["t",1],["t",1]]})")},
      {"args not an object", with_header("ab", R"({"id":1,"name":"x","args":[1],"bytes":[["t",2]]})")},
      {"no command name", with_header("ab", R"({"id":1,"args":{},"bytes":[["t",2]]})")},
      {"invalid UTF-8", with_header("a\xff", R"({"id":1,"name":"x","args":{},"bytes":[["t",2]]})")},
      {"an encoded surrogate", with_header("\xed\xa0\x80", R"({"id":1,"name":"x","args":{},"bytes":[["t",3]]})")},
      {"UTF-8 cut in the middle", with_header("\xe4\xb8", R"({"id":1,"name":"x","args":{},"bytes":[["t",2]]})")},
  };
  for (const auto& row : rows) EXPECT_FALSE(decode_framed_call(row.body, "main", true)) << row.row;
  // A well-formed body with the same kind of call has to pass, or a decoder that refused
  // everything would satisfy the rows above.
  EXPECT_TRUE(decode_framed_call(body_of({{"text", "ab"}}, call), "main", true));
}

}  // namespace
}  // namespace quillmere::bridge
