// The scripts the shell injects into the top frame of the window's page.
// Their source lives beside this file in bridge/*.js and is compiled in.
//
// The page's own world gets window.quillmereHost; an isolated world, which
// alone can reach the native message handler, checks the page's origin and
// relays calls. Where the web process runs the bridge's extension, that
// world also holds the extension's functions, and calls and answers go as
// user messages, large ones in shared memory; elsewhere large calls go as
// bytes over the app's own scheme (request.h).
#pragma once

#include <string>
#include <string_view>

#include "app/application_builder.h"

namespace quillmere::bridge {

// Name of the native message handler and of the isolated script world.
inline constexpr std::string_view kBridgeHandlerName = "quillmere";
inline constexpr std::string_view kBridgeWorldName = "quillmere-bridge";
// The name of the extension's functions in the bridge's world.
inline constexpr std::string_view kBridgeSharedName = "quillmereShared";

// Main world: defines window.quillmereHost.invoke(name, args, options),
// whose promise resolves with the decoded value or rejects with the decoded
// error value. `byte_endpoint` is the address calls are POSTed to; empty
// when the page is not served by the app's scheme, so every call goes as a
// script message.
std::string host_object_script(std::string_view app_origin, std::string_view byte_endpoint);

// Isolated world: relays calls to the native handler, or through the
// extension's functions when they are there, when the page is on
// `app_origin`; rejects them with the not-allowed message otherwise.
std::string relay_script(std::string_view app_origin);

// Main world, after the host object, in the WebView2 shell: relays calls
// as web messages when the page is on `app_origin`, rejects them with the
// not-allowed message otherwise, and hands the answers to the host object.
std::string webview2_relay_script(std::string_view app_origin);

// Main world, after the host object: the file-dialog service's replacements
// for window.alert and window.confirm.
std::string dialog_service_script();

// The file-dialog service every shell offers: its Open, Save and
// message-box commands (app/shell_services.h) and the script above.
app::ServiceRegistration file_dialog_service();

}  // namespace quillmere::bridge
