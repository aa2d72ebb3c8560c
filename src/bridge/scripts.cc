#include "bridge/scripts.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/command_handler.h"

namespace quillmere::bridge {

namespace embedded {
extern const std::string_view host_object_js;
extern const std::string_view relay_js;
extern const std::string_view dialog_service_js;
extern const std::string_view webview2_relay_js;
}  // namespace embedded

namespace {

// Both worlds name the events the same way.
constexpr std::string_view kCallEvent = "quillmere-bridge-call";
constexpr std::string_view kAnswerEvent = "quillmere-bridge-answer";
constexpr std::string_view kPieceEvent = "quillmere-bridge-piece";

// Strings of this many UTF-16 units or more go as bytes. Below it a script
// message is as fast, and a trivial call's round trip is half that of a
// request on the scheme.
constexpr size_t kByteLength = 64 * 1024;

// Each script file is one function expression, called with its settings.
std::string called_with(std::string_view function, const nlohmann::json& settings) {
  std::string script(function);
  while (!script.empty() && (script.back() == '\n' || script.back() == ' ')) script.pop_back();
  script += '(';
  script += settings.dump();
  script += ");\n";
  return script;
}

}  // namespace

std::string host_object_script(std::string_view app_origin, std::string_view byte_endpoint) {
  return called_with(embedded::host_object_js, {{"callEvent", kCallEvent},
                                                {"answerEvent", kAnswerEvent},
                                                {"pieceEvent", kPieceEvent},
                                                {"appOrigin", app_origin},
                                                {"endpoint", byte_endpoint},
                                                {"byteLength", kByteLength}});
}

// The not-allowed message around the command's name.
std::pair<std::string, std::string> refusal_around_name() {
  std::string refusal = app::not_allowed_message("\x01");
  size_t hole = refusal.find('\x01');
  return {refusal.substr(0, hole), refusal.substr(hole + 1)};
}

std::string relay_script(std::string_view app_origin) {
  auto [before, after] = refusal_around_name();
  return called_with(embedded::relay_js, {{"callEvent", kCallEvent},
                                          {"answerEvent", kAnswerEvent},
                                          {"pieceEvent", kPieceEvent},
                                          {"appOrigin", app_origin},
                                          {"handler", kBridgeHandlerName},
                                          {"shared", kBridgeSharedName},
                                          {"refusedBefore", before},
                                          {"refusedAfter", after}});
}

std::string webview2_relay_script(std::string_view app_origin) {
  auto [before, after] = refusal_around_name();
  return called_with(embedded::webview2_relay_js, {{"callEvent", kCallEvent},
                                                   {"answerEvent", kAnswerEvent},
                                                   {"appOrigin", app_origin},
                                                   {"refusedBefore", before},
                                                   {"refusedAfter", after}});
}

std::string dialog_service_script() {
  return called_with(embedded::dialog_service_js, nlohmann::json::object());
}

app::ServiceRegistration file_dialog_service() {
  return app::ServiceRegistration{"dialog", dialog_service_script()};
}

}  // namespace quillmere::bridge
