// The native end of the bridge's byte road: calls the page POSTs to the
// app's own scheme, answered with the envelope as the response body. The
// request stays open while the call waits its turn in the bridge's queue,
// so answers keep their order while a dialog's nested loop runs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.h"
#include "bridge/request.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quillmere::gtk {

// What a web view's calls are checked against and handed to.
struct BridgeEndpoint {
  bridge::Bridge* bridge;
  std::string app_origin;
  std::string window_label;
};

// Lets the page in `view` call `endpoint`'s bridge over the scheme; a view
// without one is refused. The view keeps the endpoint for its lifetime.
void attach_bridge_endpoint(WebKitWebView* view, std::shared_ptr<const BridgeEndpoint> endpoint);

// The endpoint attached to `view`; null for a view without one.
const BridgeEndpoint* bridge_endpoint_of(WebKitWebView* view);

// Answers a request the scheme routed away from the page files: a call
// from an allowed caller runs; anything else is refused with an error
// status before its body is read.
void serve_bridge_request(WebKitURISchemeRequest* request, bridge::SchemeRoute route,
                          std::string_view content_security_policy);

}  // namespace quillmere::gtk
