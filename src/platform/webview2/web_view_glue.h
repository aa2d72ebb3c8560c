// The web view's events answered by the shared rules: the app scheme's
// files (scheme_response.h), where the page may go (navigation_policy.h),
// which context-menu items stay (context_menu_policy.h), and bridge calls
// as web messages (bridge.h). Each takes the SDK's interfaces only, so the
// tests drive it through small stand-ins of them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "WebView2.h"
#include "app/asset_set.h"
#include "app/navigation_policy.h"
#include "app/scheme_response.h"
#include "bridge/bridge.h"

namespace quillmere::webview2 {

// The response's headers as WebView2 takes them: "Name: value" lines
// joined by CRLF, the content type first.
std::wstring response_headers(const app::SchemeResponse& response);

// Answers a WebResourceRequested event for the app's origin: the page file
// the request's path names, or the 404 page, each with its type and the
// policy header. A request off the origin is left to the web view.
HRESULT answer_resource_request(ICoreWebView2Environment* environment,
                                ICoreWebView2WebResourceRequestedEventArgs* args,
                                const app::AssetSet& assets, std::string_view policy,
                                std::string_view app_origin);

// Opens an address with the system's handler (a browser, a mail program).
using HandToSystem = std::function<void(const std::string& uri)>;

// What NavigationStarting decides: anything but allow cancels the
// navigation, and hand_to_system gives the address to `hand` as
// link_for_system makes it (a mailto: link without attachments).
app::NavigationVerdict on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args,
                                              std::string_view page_uri,
                                              std::string_view app_origin,
                                              const HandToSystem& hand);

// NewWindowRequested: never a second window; the address may go to `hand`.
app::NavigationVerdict on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args,
                                               std::string_view page_uri,
                                               std::string_view app_origin,
                                               const HandToSystem& hand);

// DownloadStarting: nothing is downloaded.
HRESULT on_download_starting(ICoreWebView2DownloadStartingEventArgs* args);

// The context-menu policy's name for a WebView2 item name ("selectAll" is
// "select-all"); empty for an item the policy does not know.
std::string menu_action_of(std::wstring_view item_name);

// Removes the items the policy drops. True when some are left; otherwise
// the caller shows no menu.
bool filter_context_menu(ICoreWebView2ContextMenuItemCollection* items);

// ContextMenuRequested: filters the menu and shows none when it is empty.
HRESULT on_context_menu_requested(ICoreWebView2ContextMenuRequestedEventArgs* args);

// Sends an envelope to the page as a web message.
using PostToPage = std::function<void(const std::wstring& envelope)>;

// WebMessageReceived: the posted text as a bridge call from `window_label`,
// counted as the app's own only when its sender's address is on the app's
// origin; the answer is posted back, now or in its turn.
HRESULT on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args, bridge::Bridge& bridge,
                       std::string_view app_origin, const std::string& window_label,
                       PostToPage post);

}  // namespace quillmere::webview2
