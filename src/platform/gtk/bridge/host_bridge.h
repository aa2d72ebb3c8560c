// Installs the host bridge into a web view's user content: the page-side
// scripts (top frame only) and the native message handler, confined to the
// bridge's isolated world, that hands each call to a bridge::Bridge. The view
// may also send calls as bytes over the app's scheme (endpoint.h),
// or as user messages from the web process's extension (message_road.h);
// both are answered only for views set up here.
#pragma once

#include <string>
#include <vector>

#include "bridge/bridge.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace quillmere::gtk {

struct HostBridgeSetup {
  std::string app_origin;                 // pages elsewhere are refused
  std::string window_label;               // the label calls are checked against
  std::vector<std::string> page_scripts;  // main world, after the host object
};

// Adds the scripts and the handler to `manager`. `view` is the web view that
// uses `manager`; its current address is checked again before each call is
// dispatched. `bridge` must outlive the view.
void install_host_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                         bridge::Bridge& bridge, HostBridgeSetup setup);

}  // namespace quillmere::gtk
