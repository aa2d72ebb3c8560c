// Serves the embedded page files to the web view under the app's scheme.
#pragma once

#include <string>

#include "app/asset_set.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace quillmere::gtk {

// Registers the app scheme on `context`; `assets` must outlive it. Every
// answer, a 404 included, carries `content_security_policy`.
void register_asset_scheme(WebKitWebContext* context, const app::AssetSet& assets,
                           std::string content_security_policy);

}  // namespace quillmere::gtk
