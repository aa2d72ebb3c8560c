// The byte road of the host bridge: a call POSTed to the app's own scheme,
// whose response body is the answer's envelope. These are its rules, apart
// from the web view, so they are tested on their own.
//
// Only a request that is the bridge's in every respect runs: a POST to the
// bridge's path, made by a web view that has the bridge installed, whose
// page is on the app's origin, with nothing in its headers that says it
// comes from elsewhere.
// Anything else is refused before its body is read.
#pragma once

#include <optional>
#include <string_view>

namespace quillmere::bridge {

// The path calls are POSTed to, on the app's origin.
inline constexpr std::string_view kBridgePath = "/bridge/call";

// Where the scheme sends a request.
enum class SchemeRoute {
  asset,        // a page file: GET or HEAD anywhere but the bridge's path
  bridge_call,  // a POST to the bridge's path
  refused,      // any other method, or another method on the bridge's path
};

SchemeRoute route_scheme_request(std::string_view method, std::string_view path);

// What a bridge call's sender is, as the scheme handler sees it.
struct BridgeCaller {
  bool view_has_bridge = false;    // the request's web view has the bridge installed
  std::string_view view_uri;       // that view's current address
  std::string_view request_uri;    // the address the call was sent to
  std::optional<std::string_view> origin;   // the request's Origin header
  std::optional<std::string_view> referer;  // and its Referer header
};

// Why a bridge call is refused.
enum class CallerVerdict { allowed, other_view, other_page, other_origin };

CallerVerdict check_bridge_caller(const BridgeCaller& caller, std::string_view app_origin);

}  // namespace quillmere::bridge
