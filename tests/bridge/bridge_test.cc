// The bridge without a window: routing, access checks and envelopes, the
// queue of calls that arrive while one runs, and answers that leave out the
// text the call sent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/stand_ins.h"
#include "app/command_handler.h"
#include "app/configuration.h"
#include "bridge/bridge.h"

namespace quillmere::bridge {
namespace {

using nlohmann::json;

// Gets the full command name, unlike FakeShell::run_window. Everything but window.title returns an
// empty optional, which is how the granted tray.new ends up as "not found (not supported on this
// platform)".
class NoServices : public ServiceCommands {
 public:
  std::optional<app::Answer> run(std::string_view name, const json&) override {
    if (name == "window.title") return app::Answer{true, "\"Quillmere\""};
    return std::nullopt;
  }
};

using testing_support::NoDialogs;

TEST(Bridge, RoutesChecksAndEncodes) {
  // The access rules are the compiled ones, so the rows depend on what those grant: window.title
  // and tray.new are granted, window.set_title is not. Changing the capability can change the
  // expected envelopes.
  Result<app::AccessControl> access = app::AccessControl::resolve(
      app::compiled_permission_definitions(), app::compiled_capability());
  ASSERT_TRUE(access);
  NoDialogs dialogs;
  NoServices services;
  // Only the open command has a handler, and its empty optional becomes "value":null. The other
  // two are empty functions, so a row must not post a command that would call them.
  app::DocumentCommands commands{
      [](system::FileDialogs&) -> Result<std::optional<documents::DocumentRecord>> {
        return std::optional<documents::DocumentRecord>();
      },
      nullptr, nullptr};
  Bridge bridge(access.value(), dialogs, services, commands);
  // Envelopes are compared as exact text, so the order id, ok, value matters, and a call without a
  // number gets "id":null. The tray.new row needs the raw string delimiter j because its message
  // contains a parenthesis followed by a quote, which would end a plain raw string.
  struct {
    const char* row;
    const char* posted;
    bool local;
    const char* envelope;
  } rows[] = {
      {"app command", R"({"id":7,"name":"open_document","args":{}})", true,
       R"({"id":7,"ok":true,"value":null})"},
      {"args absent", R"({"name":"open_document"})", true, R"({"id":null,"ok":true,"value":null})"},
      {"not found", R"({"name":"close_document","args":{}})", true,
       R"({"id":null,"ok":false,"value":"command close_document not found"})"},
      {"other origin", R"({"name":"open_document","args":{}})", false,
       R"({"id":null,"ok":false,"value":"command open_document not allowed for this window and origin"})"},
      {"granted service", R"({"name":"window.title"})", true,
       R"({"id":null,"ok":true,"value":"Quillmere"})"},
      {"granted but not implemented", R"({"name":"tray.new"})", true,
       R"j({"id":null,"ok":false,"value":"command tray.new not found (not supported on this platform)"})j"},
      {"not granted", R"({"name":"window.set_title","args":{"value":"x"}})", true,
       R"({"id":null,"ok":false,"value":"command window.set_title not allowed for this window and origin"})"},
  };
  for (const auto& row : rows) {
    Result<BridgeCall> call = decode_call(row.posted, "main", row.local);
    ASSERT_TRUE(call) << row.row;
    // Calls answer() directly, without the queue. The number does not pass through the answer, so
    // it is taken from the call again for the envelope.
    EXPECT_EQ(encode_envelope(bridge.answer(call.value()), call.value().id), row.envelope)
        << row.row;
  }
  // Valid JSON is not enough: the call has to be an object and its name a string.
  EXPECT_FALSE(decode_call("[]", "main", true));
  EXPECT_FALSE(decode_call(R"({"name":1})", "main", true));
  EXPECT_FALSE(decode_call("not json", "main", true));
}

TEST(Bridge, ReadsTheCallNumberEvenFromAMalformedCall) {
  const struct {
    const char* row;
    const char* posted;
    const char* id;
  } rows[] = {
      {"number", R"({"id":12,"name":"x"})", "12"},
      {"malformed after the number", R"({"id":3,"name":"\ud800"})", "3"},
      {"no number", R"({"name":"x","id":4})", "null"},
      {"not a number", R"({"id":"4"})", "null"},
      {"empty", "", "null"},
  };
  for (const auto& row : rows) EXPECT_EQ(call_id_of(row.posted), row.id) << row.row;
}

TEST(Bridge, QueuesCallsThatArriveWhileOneRuns) {
  Result<app::AccessControl> access = app::AccessControl::resolve(
      app::compiled_permission_definitions(), app::compiled_capability());
  ASSERT_TRUE(access);
  NoDialogs dialogs;
  NoServices services;
  std::vector<std::string> events;
  // The handler needs the bridge, but the bridge is built from the commands that hold the handler.
  // The pointer breaks this circle and has to be set before the first deliver.
  Bridge* bridge_ptr = nullptr;
  // Counts the handlers now running. A call run inside another would raise it to 2.
  int depth = 0;
  app::DocumentCommands commands;
  commands.read_image_data = [&](const std::string& path) -> Result<std::string> {
    events.push_back("start " + path);
    ++depth;
    EXPECT_EQ(depth, 1) << "two commands overlapped";
    // As a dialog's nested loop would, deliver more calls mid-command.
    if (path == "a") {
      for (const char* next : {"b", "c"}) {
        // These calls have to return without running their command, or "start b" would be logged
        // before "end a". The callback captures next by value because it runs after this loop is
        // over.
        bridge_ptr->deliver(
            BridgeCall{"read_image_data", json{{"path", next}}, "main", true},
            [&events, next](app::Answer) { events.push_back(std::string("answer ") + next); });
      }
    }
    --depth;
    events.push_back("end " + path);
    return std::string("data:,") + path;
  };
  Bridge bridge(access.value(), dialogs, services, commands);
  bridge_ptr = &bridge;
  // The events are checked right after this call, so it has to run the two queued calls as well
  // before it returns.
  bridge.deliver(BridgeCall{"read_image_data", json{{"path", "a"}}, "main", true},
                 [&events](app::Answer) { events.push_back("answer a"); });
  // The answer to a comes before the start of b, so a finished call is answered before the next
  // one begins, and b and c keep their order of arrival.
  std::vector<std::string> expected = {"start a",  "end a",   "answer a", "start b", "end b",
                                       "answer b", "start c", "end c",    "answer c"};
  EXPECT_EQ(events, expected);
}

using testing_support::NoDialogs;

TEST(BridgeBytes, AnAnswerLeavesOutTheTextTheCallSent) {
  NoDialogs dialogs;
  std::string saved_as;  // what the save command writes, "changed" to alter it
  app::DocumentCommands commands;
  // Captures saved_as by reference, so one handler serves all rows and sees the value set just
  // before each call.
  commands.save_document =
      [&](system::FileDialogs&, const std::optional<std::string>& path,
          std::string text) -> Result<std::optional<documents::DocumentRecord>> {
    if (saved_as == "changed") text += "!";
    return std::optional(
        documents::DocumentRecord{path.value_or("/new.md"), std::move(text), "UTF-8"});
  };
  // The text holds a three-byte character and quotes, so the rows that keep it also show the JSON
  // escaping.
  const json args{{"path", "/a.md"}, {"text", "\xe4\xb8\xad \"x\""}};
  const struct {
    const char* row;
    // Names the members of args that came as raw bytes. The text is left out only if "text" is
    // among them and the record's text equals what was sent; then the value holds null and "echo"
    // names the member.
    std::vector<std::string> sent_as_bytes;
    std::string saved_as;
    std::string envelope;
  } rows[] = {
      {"sent as bytes, saved as sent",
       {"text"},
       "",
       R"({"id":4,"ok":true,"value":{"path":"/a.md","text":null,"encoding":"UTF-8"},"echo":["text"]})"},
      {"sent as a message",
       {},
       "",
       R"({"id":4,"ok":true,"value":{"path":"/a.md","text":"中 \"x\"","encoding":"UTF-8"}})"},
      {"another member sent as bytes",
       {"path"},
       "",
       R"({"id":4,"ok":true,"value":{"path":"/a.md","text":"中 \"x\"","encoding":"UTF-8"}})"},
      {"the record's text differs",
       {"text"},
       "changed",
       R"({"id":4,"ok":true,"value":{"path":"/a.md","text":"中 \"x\"!","encoding":"UTF-8"}})"},
  };
  for (const auto& row : rows) {
    saved_as = row.saved_as;
    std::optional<app::Answer> answer =
        app::handle_command("save_document", args, dialogs, commands, row.sent_as_bytes);
    ASSERT_TRUE(answer) << row.row;
    // A large answer is written out from its envelope's ends and its JSON.
    EnvelopeEnds ends = envelope_ends(*answer, "4");
    // Both ways of encoding have to give the same text. This one goes first because the next line
    // moves the answer away.
    EXPECT_EQ(ends.head + answer->json + ends.tail, row.envelope) << row.row;
    EXPECT_EQ(encode_envelope(std::move(*answer), "4"), row.envelope) << row.row;
  }
}

}  // namespace
}  // namespace quillmere::bridge
