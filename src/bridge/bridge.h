// Bridge: the native end of the host bridge. Decodes each call the page
// posts, checks it against the access control, hands it to a service or to
// the command handler, and answers with an envelope the page script decodes.
//
// Calls run one at a time in delivery order. A call that arrives while one
// runs (a file dialog spins a nested event loop) waits in a queue and is
// answered after it, so no two commands ever overlap.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/access_control.h"
#include "app/command_handler.h"
#include "core/result.h"
#include "system/file_dialogs.h"

namespace quillmere::bridge {

// One decoded call: what the page asked for and where it came from.
struct BridgeCall {
  std::string name;
  nlohmann::json args;
  std::string window_label;
  bool from_app_origin = false;
  std::string id = "null";  // the page's number for the call, as JSON text
  std::vector<std::string> sent_as_bytes;  // members of args that came as bytes
};

// Decodes the text the page posts: {"id": number, "name": string, "args": any}.
Result<BridgeCall> decode_call(std::string_view posted, std::string window_label,
                               bool from_app_origin);

// The same for a message already parsed (discarded when it did not parse).
Result<BridgeCall> call_from_message(nlohmann::json message, std::string window_label,
                                     bool from_app_origin);

// The call number of a posted text that may not decode, read from its
// leading {"id":N; "null" when there is none. Lets even a malformed call
// be answered.
std::string call_id_of(std::string_view posted);

// The text the page receives: {"id":<id>,"ok":true|false,"value":<json>},
// with "echo":[<member>…] after the value when the answer left out strings
// the call sent (Answer::echoed). Built by concatenation so a huge value is
// copied once, and carrying the call's number so the page settles it
// without cutting the text apart.
std::string encode_envelope(app::Answer answer, std::string_view id = "null");

// The envelope's text before and after the answer's JSON: encode_envelope
// gives head + answer.json + tail. A large answer is written out in these
// three parts, never joined.
struct EnvelopeEnds {
  std::string head;
  std::string tail;
};
EnvelopeEnds envelope_ends(const app::Answer& answer, std::string_view id = "null");

// The built-in service commands a platform provides.
class ServiceCommands {
 public:
  virtual ~ServiceCommands() = default;
  // Runs `name` ("window.title"). Nothing when this platform does not
  // implement it; otherwise its answer.
  virtual std::optional<app::Answer> run(std::string_view name, const nlohmann::json& args) = 0;
};

class Bridge {
 public:
  using Reply = std::function<void(app::Answer)>;

  Bridge(const app::AccessControl& access, system::FileDialogs& dialogs, ServiceCommands& services,
         app::DocumentCommands commands);

  // Answers `call` through `reply`, now or, while another call runs, after
  // every call delivered before it.
  void deliver(BridgeCall call, Reply reply);

  // The answer to one call, without queueing.
  app::Answer answer(const BridgeCall& call) noexcept;

 private:
  struct Pending {
    BridgeCall call;
    Reply reply;
  };

  const app::AccessControl& access_;
  system::FileDialogs& dialogs_;
  ServiceCommands& services_;
  app::DocumentCommands commands_;
  bool running_ = false;
  std::deque<Pending> queue_;
};

}  // namespace quillmere::bridge
