/*
 * Answers each request made to the app's scheme. serve() asks route_scheme_request where a request
 * belongs, then finishes it from the asset set or passes it on to the bridge endpoint.
 * Registration gives WebKit one SchemeSource, and each later request reads the assets and the
 * policy from it through the callback's data pointer.
 */
#include "platform/gtk/asset_scheme.h"

#include <webkit2/webkit2.h>

#include "app/scheme_response.h"
#include "bridge/request.h"
#include "platform/gtk/bridge/endpoint.h"
#include "platform/gtk/scheme_reply.h"

namespace quillmere::gtk {

namespace {

struct SchemeSource {
  const app::AssetSet* assets;
  std::string policy;
};

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* source = static_cast<const SchemeSource*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  bridge::SchemeRoute route =
      bridge::route_scheme_request(method ? method : "GET", path ? path : "");
  if (route != bridge::SchemeRoute::asset) {
    serve_bridge_request(request, route, source->policy);
    return;
  }
  finish_scheme_request(request,
                        app::respond_to_request(*source->assets, path ? path : "", source->policy));
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const app::AssetSet& assets,
                           std::string content_security_policy) {
  // The registration owns this and frees it through the deleter below; the asset set is only
  // pointed to.
  auto* source = new SchemeSource{&assets, std::move(content_security_policy)};
  webkit_web_context_register_uri_scheme(
      context, std::string(app::kAppScheme).c_str(), serve, source,
      [](gpointer owned) { delete static_cast<SchemeSource*>(owned); });
}

}  // namespace quillmere::gtk
