#include "bridge/request.h"

#include "app/scheme_response.h"

namespace quillmere::bridge {

SchemeRoute route_scheme_request(std::string_view method, std::string_view path) {
  if (path == kBridgePath) return method == "POST" ? SchemeRoute::bridge_call : SchemeRoute::refused;
  if (method == "GET" || method == "HEAD") return SchemeRoute::asset;
  return SchemeRoute::refused;
}

CallerVerdict check_bridge_caller(const BridgeCaller& caller, std::string_view app_origin) {
  if (!caller.view_has_bridge) return CallerVerdict::other_view;
  if (!app::is_on_origin(caller.view_uri, app_origin)) return CallerVerdict::other_page;
  if (!app::is_on_origin(caller.request_uri, app_origin)) return CallerVerdict::other_origin;
  // WebKit names the origin of every request that crosses origins and
  // leaves it off a same-origin one; either header, when present, must
  // name the app.
  if (caller.origin && *caller.origin != app_origin) return CallerVerdict::other_origin;
  if (caller.referer && !app::is_on_origin(*caller.referer, app_origin)) {
    return CallerVerdict::other_origin;
  }
  return CallerVerdict::allowed;
}

}  // namespace quillmere::bridge
