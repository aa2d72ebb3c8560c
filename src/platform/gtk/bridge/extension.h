// Where the bridge's web-process extension (web_process_extension.cc) is,
// and how a web context loads it. Without it the page still calls over
// script messages and the app's scheme, only slower for large payloads.
#pragma once

#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace quillmere::gtk {

// The extension's file, in a folder of its own: WebKit loads every module
// in the folder it is given.
inline constexpr std::string_view kBridgeExtensionFile = "libquillmere-bridge.so";

// The folder holding the extension beside this program: "web-extensions"
// next to it in the build tree, or ../lib/quillmere/web-extensions from
// its installed bin folder. Empty when neither holds it.
std::string bridge_extension_directory();

// Makes the web processes of `context` load the extension from `directory`
// and offer its functions to pages on `app_origin` only. Does nothing for
// an empty directory. Call before the context starts a web process.
void load_bridge_extension(WebKitWebContext* context, const std::string& directory,
                           std::string_view app_origin);

}  // namespace quillmere::gtk
