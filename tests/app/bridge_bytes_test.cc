// The bridge's byte road without a window: which requests on the app's
// scheme reach it, who may call through it, how a call sent as bytes is
// read, and answers that leave out the text the call sent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/bridge.h"
#include "app/bridge_frame.h"
#include "app/bridge_request.h"
#include "app/command_handler.h"
#include "support/stand_ins.h"

namespace quillmere::app {
namespace {

using nlohmann::json;

// Method and path decide the route together. A GET or HEAD goes to the assets whether or not the
// file exists, so the 404 comes later. The bridge route needs exactly POST and exactly
// "/bridge/call". A GET on that path is refused rather than looked up as an asset, a trailing
// slash or shorter path does not match, and "post" in lower case is refused because methods
// compare by case.
TEST(BridgeBytes, RoutesRequestsOnTheScheme) {
  const struct {
    const char* method;
    const char* path;
    SchemeRoute route;
  } rows[] = {
      {"GET", "/index.html", SchemeRoute::asset},
      {"HEAD", "/index.html", SchemeRoute::asset},
      {"GET", "/nothing-here", SchemeRoute::asset},  // answered 404 by the asset rules
      {"POST", "/bridge/call", SchemeRoute::bridge_call},
      {"GET", "/bridge/call", SchemeRoute::refused},
      {"PUT", "/bridge/call", SchemeRoute::refused},
      {"post", "/bridge/call", SchemeRoute::refused},
      {"POST", "/index.html", SchemeRoute::refused},
      {"POST", "/bridge/call/", SchemeRoute::refused},
      {"POST", "/bridge", SchemeRoute::refused},
      {"DELETE", "/index.html", SchemeRoute::refused},
      {"OPTIONS", "/bridge/call", SchemeRoute::refused},
  };
  for (const auto& row : rows) {
    // The rows carry no label, so a failure prints the method and path instead.
    EXPECT_EQ(route_scheme_request(row.method, row.path), row.route) << row.method << " " << row.path;
  }
}

// Each caller row lists, in order, whether the view has the bridge, the address of the page it
// shows, the address the request was sent to, the Origin header and the Referer header. The
// verdict says which of these failed: the view, the page, or the origin side, which covers both
// headers and the request's own host.
TEST(BridgeBytes, OnlyTheAppsOwnPageMayCall) {
  constexpr std::string_view kOrigin = "quillmere://localhost";
  constexpr std::string_view kPage = "quillmere://localhost/index.html";
  constexpr std::string_view kCall = "quillmere://localhost/bridge/call";
  using O = std::optional<std::string_view>;
  // O() stands for a header that was not sent, which is acceptable when the other facts fit. O("")
  // is a header that was sent empty, and it is refused like any other wrong Origin, so the two
  // must stay distinct.
  const struct {
    const char* row;
    BridgeCaller caller;
    CallerVerdict verdict;
  } rows[] = {
      {"the app's page, same-origin request", {true, kPage, kCall, O(), O(kPage)},
       CallerVerdict::allowed},
      {"Origin named and right", {true, kPage, kCall, O(kOrigin), O()}, CallerVerdict::allowed},
      {"a view without the bridge", {false, kPage, kCall, O(), O(kPage)},
       CallerVerdict::other_view},
      {"the view left the app", {true, "http://127.0.0.1:9/page.html", kCall, O(), O()},
       CallerVerdict::other_page},
      {"a look-alike host", {true, "quillmere://localhost.evil/x", kCall, O(), O()},
       CallerVerdict::other_page},
      {"no page yet", {true, "", kCall, O(), O()}, CallerVerdict::other_page},
      {"Origin of another site", {true, kPage, kCall, O("http://127.0.0.1:9"), O()},
       CallerVerdict::other_origin},
      {"opaque Origin", {true, kPage, kCall, O("null"), O()}, CallerVerdict::other_origin},
      {"empty Origin", {true, kPage, kCall, O(""), O()}, CallerVerdict::other_origin},
      {"Referer of another site", {true, kPage, kCall, O(), O("http://127.0.0.1:9/")},
       CallerVerdict::other_origin},
      {"sent to another host", {true, kPage, "quillmere://other/bridge/call", O(), O()},
       CallerVerdict::other_origin},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(check_bridge_caller(row.caller, kOrigin), row.verdict) << row.row;
  }
}

// A body as the page builds it: the strings, the header, its length.
std::string body_of(const std::vector<std::pair<std::string, std::string>>& strings,
                    json header_without_bytes) {
  // The strings go first, unescaped and with nothing between them. For "ab" and "x" the body
  // starts "abx", and the header's lengths 2 and 1 are what tells the reader where to cut.
  std::string body;
  json pieces = json::array();
  for (const auto& [member, text] : strings) {
    body += text;
    // size() counts bytes, not characters: a Chinese character of three UTF-8 bytes adds 3. The
    // decoder cuts by bytes, so a character count would misplace each later piece.
    pieces.push_back(json::array({member, text.size()}));
  }
  // The header came in by value, so adding the list leaves the caller's JSON as it was.
  header_without_bytes["bytes"] = pieces;
  std::string header = header_without_bytes.dump();
  // The length comes last because the reader starts at the end: it takes the digits after the
  // final newline, steps back that many bytes for the header, and what remains in front is the
  // strings. The length leaves out the newline itself.
  return body + header + "\n" + std::to_string(header.size());
}

TEST(BridgeBytes, ReadsACallSentAsBytes) {
  // The text mixes what JSON would have to escape (quotes, a backslash, a newline) with two
  // three-byte characters, 24 bytes in all. Its newline also shows that a line break within the
  // strings is not taken for the one before the length.
  std::string text = "\xe4\xb8\xad\xe6\x96\x87 \"quoted\" \\ \n line";
  std::string body = body_of({{"text", text}, {"extra", "x"}},
                             json{{"id", 9}, {"name", "save_document"}, {"args", {{"path", "/a.md"}}}});
  Result<BridgeCall> call = decode_framed_call(body, "main", true);
  ASSERT_TRUE(call) << call.error();
  // The header's id is the number 9, and the call holds it as the text "9", the same form in which
  // the envelope functions take an id.
  EXPECT_EQ(call.value().id, "9");
  EXPECT_EQ(call.value().name, "save_document");
  // Each piece becomes an ordinary member of args beside those from the header, so a command sees
  // no difference between the two ways of sending. The order of members does not matter to this
  // comparison.
  EXPECT_EQ(call.value().args, (json{{"path", "/a.md"}, {"text", text}, {"extra", "x"}}));
  EXPECT_EQ(call.value().sent_as_bytes, (std::vector<std::string>{"text", "extra"}));
  EXPECT_EQ(call.value().window_label, "main");
  EXPECT_TRUE(call.value().from_app_origin);

  // A piece of length 0 is valid and yields an empty string, not a missing member. The last
  // argument is false here to show that from_app_origin repeats what the decoder was told.
  Result<BridgeCall> empty_text =
      decode_framed_call(body_of({{"text", ""}}, json{{"id", 1}, {"name", "x"}, {"args", json::object()}}),
                         "main", false);
  ASSERT_TRUE(empty_text);
  EXPECT_EQ(empty_text.value().args, (json{{"text", ""}}));
  EXPECT_FALSE(empty_text.value().from_app_origin);
}

TEST(BridgeBytes, RefusesMalformedBodies) {
  const json call{{"id", 1}, {"name", "save_document"}, {"args", {{"path", "/a.md"}}}};
  // Unlike body_of, this takes the header as raw text, so a row can claim piece lengths that
  // disagree with the strings while the header's own length stays right.
  auto with_header = [](std::string strings, std::string header) {
    return strings + header + "\n" + std::to_string(header.size());
  };
  // Rows aim at one defect each. In "member named twice" the lengths 1 and 1 do add up to "ab",
  // and the three UTF-8 rows name correct byte counts, so the lengths give no reason to refuse.
  // 18446744073709551615 is the largest 64-bit unsigned value: adding anything to it wraps round,
  // so lengths have to be compared without trusting a plain sum.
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
  // A well-formed body must still pass, or a decoder that refused everything would satisfy all the
  // rows above.
  EXPECT_TRUE(decode_framed_call(body_of({{"text", "ab"}}, call), "main", true));
}

using testing_support::NoDialogs;

TEST(BridgeBytes, AnAnswerLeavesOutTheTextTheCallSent) {
  NoDialogs dialogs;
  std::string saved_as;  // what the save command writes, "changed" to alter it
  DocumentCommands commands;
  // The text arrives by value, so adding "!" changes the record but not args. That gives the
  // handler two different texts to compare.
  commands.save_document = [&](FileDialogs&, const std::optional<std::string>& path,
                               std::string text) -> Result<std::optional<documents::DocumentRecord>> {
    if (saved_as == "changed") text += "!";
    return std::optional(documents::DocumentRecord{path.value_or("/new.md"), std::move(text), "UTF-8"});
  };
  const json args{{"path", "/a.md"}, {"text", "\xe4\xb8\xad \"x\""}};
  // The text is replaced by null and named in "echo" when two things hold: "text" itself was sent
  // as bytes, and the record's text equals what was sent. The other rows break one condition each
  // and get the full text back.
  const struct {
    const char* row;
    std::vector<std::string> sent_as_bytes;
    std::string saved_as;
    std::string envelope;
  } rows[] = {
      {"sent as bytes, saved as sent", {"text"}, "",
       R"({"id":4,"ok":true,"value":{"path":"/a.md","text":null,"encoding":"UTF-8"},"echo":["text"]})"},
      {"sent as a message", {}, "",
       R"({"id":4,"ok":true,"value":{"path":"/a.md","text":"中 \"x\"","encoding":"UTF-8"}})"},
      {"another member sent as bytes", {"path"}, "",
       R"({"id":4,"ok":true,"value":{"path":"/a.md","text":"中 \"x\"","encoding":"UTF-8"}})"},
      {"the record's text differs", {"text"}, "changed",
       R"({"id":4,"ok":true,"value":{"path":"/a.md","text":"中 \"x\"!","encoding":"UTF-8"}})"},
  };
  for (const auto& row : rows) {
    // The save command reads saved_as through a reference, so it has to be set before the call.
    saved_as = row.saved_as;
    std::optional<Answer> answer =
        handle_command("save_document", args, dialogs, commands, row.sent_as_bytes);
    ASSERT_TRUE(answer) << row.row;
    // A large answer is written out from its envelope's ends and its JSON.
    EnvelopeEnds ends = envelope_ends(*answer, "4");
    // Both ways of writing an answer must give the same bytes. This check comes first because the
    // next line moves the answer away.
    EXPECT_EQ(ends.head + answer->json + ends.tail, row.envelope) << row.row;
    EXPECT_EQ(encode_envelope(std::move(*answer), "4"), row.envelope) << row.row;
  }
}

}  // namespace
}  // namespace quillmere::app
