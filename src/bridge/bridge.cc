/*
 * Takes a call from posted text to answer text. Decoding yields a BridgeCall, deliver() puts it in
 * line, answer() checks access before choosing a service or a document command, and the envelope
 * functions wrap the result. running_ and queue_ have no lock, so deliver() belongs on one thread,
 * though a nested event loop may re-enter it there.
 */
#include "bridge/bridge.h"

#include "app/json_text.h"

namespace quillmere::bridge {

using nlohmann::json;

Result<BridgeCall> decode_call(std::string_view posted, std::string window_label,
                               bool from_app_origin) {
  // With exceptions turned off, a parse failure gives a discarded value, which call_from_message()
  // refuses.
  json message = json::parse(posted, nullptr, false);
  Result<BridgeCall> call = call_from_message(std::move(message), std::move(window_label),
                                              from_app_origin);
  // Replaces the id read from the parsed JSON, so a call that decodes and one that does not are
  // numbered by the same rule.
  if (call) call.value().id = call_id_of(posted);
  return call;
}

Result<BridgeCall> call_from_message(json message, std::string window_label,
                                     bool from_app_origin) {
  if (message.is_discarded() || !message.is_object()) return fail("bridge message is not a JSON object");
  auto name = message.find("name");
  if (name == message.end() || !name->is_string()) return fail("bridge message has no command name");
  BridgeCall call;
  // A negative, fractional or non-numeric id leaves the default "null".
  if (auto id = message.find("id"); id != message.end() && id->is_number_unsigned()) {
    call.id = std::to_string(id->get<uint64_t>());
  }
  call.name = name->get<std::string>();
  if (auto args = message.find("args"); args != message.end()) {
    call.args = std::move(*args);
  } else {
    // Only absent args become {}; a value that is present, even null, is passed on as it is.
    call.args = json::object();
  }
  call.window_label = std::move(window_label);
  call.from_app_origin = from_app_origin;
  return call;
}

std::string call_id_of(std::string_view posted) {
  constexpr std::string_view kPrefix = "{\"id\":";
  // The match is exact, byte for byte: {"id":42,"name"… gives "42", while a space before the colon
  // or a minus sign before the number gives "null".
  if (posted.substr(0, kPrefix.size()) != kPrefix) return "null";
  size_t end = kPrefix.size();
  while (end < posted.size() && end < kPrefix.size() + 15 && posted[end] >= '0' &&
         posted[end] <= '9') {
    ++end;
  }
  if (end == kPrefix.size()) return "null";
  return std::string(posted.substr(kPrefix.size(), end - kPrefix.size()));
}

EnvelopeEnds envelope_ends(const app::Answer& answer, std::string_view id) {
  EnvelopeEnds ends;
  ends.head = "{\"id\":";
  ends.head += id;
  // The id and the answer's JSON go in unescaped, so both must already be valid JSON text. For id
  // 7 and the value true the whole reads {"id":7,"ok":true,"value":true}.
  ends.head += answer.ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"value\":";
  if (!answer.echoed.empty()) {
    ends.tail += ",\"echo\":[";
    for (size_t i = 0; i < answer.echoed.size(); ++i) {
      if (i) ends.tail += ',';
      app::append_json_string(ends.tail, answer.echoed[i]);
    }
    ends.tail += ']';
  }
  ends.tail += '}';
  return ends;
}

std::string encode_envelope(app::Answer answer, std::string_view id) {
  EnvelopeEnds ends = envelope_ends(answer, id);
  std::string out;
  out.reserve(ends.head.size() + answer.json.size() + ends.tail.size());
  out += ends.head;
  out += answer.json;
  out += ends.tail;
  return out;
}

Bridge::Bridge(const app::AccessControl& access, system::FileDialogs& dialogs,
               ServiceCommands& services, app::DocumentCommands commands)
    : access_(access), dialogs_(dialogs), services_(services), commands_(std::move(commands)) {}

void Bridge::deliver(BridgeCall call, Reply reply) {
  queue_.push_back(Pending{std::move(call), std::move(reply)});
  // A nested call stops here and leaves its work to the outer loop: if B arrives while A shows a
  // dialog, B is queued, A is answered, then B.
  if (running_) return;
  running_ = true;
  while (!queue_.empty()) {
    // Taken off the queue before it runs, so calls that arrive meanwhile line up behind those
    // still waiting.
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    // A reply that cannot be built for want of memory answers with a short
    // failure instead; the queue and the program go on.
    try {
      next.reply(answer(next.call));
    } catch (...) {
      try {
        next.reply(app::Answer{false, "\"failed\""});
      } catch (...) {
      }
    }
  }
  // Reached even when both replies throw, since the inner catch swallows the second failure. Were
  // the flag left true, later calls would be queued and never run.
  running_ = false;
}

app::Answer Bridge::answer(const BridgeCall& call) noexcept {
  try {
    // Access is checked before existence, so a command that is not permitted gets the same refusal
    // whether or not it exists.
    if (!app::call_allowed(access_, call.name, call.window_label, call.from_app_origin)) {
      return app::reject_with(app::not_allowed_message(call.name));
    }
    // A service name never falls through to the document commands, even when the platform has no
    // answer for it.
    if (app::is_service_command(call.name)) {
      if (std::optional<app::Answer> answer = services_.run(call.name, call.args))
        return std::move(*answer);
      return app::reject_with(app::not_found_message(call.name) +
                              " (not supported on this platform)");
    }
    if (std::optional<app::Answer> answer =
            app::handle_command(call.name, call.args, dialogs_, commands_, call.sent_as_bytes)) {
      return std::move(*answer);
    }
    return app::reject_with(app::not_found_message(call.name));
  } catch (...) {
    // An exception leaving a noexcept function would end the program. The inner quotes make the
    // text a JSON string.
    return app::Answer{false, "\"failed\""};
  }
}

}  // namespace quillmere::bridge
