#include "app/navigation_policy.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/scheme_response.h"

namespace quillmere::app {

namespace {

std::string lower_scheme(std::string_view uri) {
  std::string scheme(uri.substr(0, uri.find(':')));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

bool is_web_or_mail(std::string_view uri) {
  if (uri.find(':') == std::string_view::npos) return false;
  std::string scheme = lower_scheme(uri);
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

std::string_view without_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

// "#part" on the page itself: the document stays, only the view scrolls.
bool is_fragment_of(std::string_view uri, std::string_view page_uri) {
  return uri.find('#') != std::string_view::npos &&
         without_fragment(uri) == without_fragment(page_uri);
}

}  // namespace

NavigationVerdict decide_navigation(const NavigationRequest& request,
                                    std::string_view app_origin) {
  const bool loaded = !request.page_uri.empty();
  if (!request.new_window) {
    if (!loaded && is_on_origin(request.uri, app_origin)) return NavigationVerdict::allow;
    if (loaded && is_fragment_of(request.uri, request.page_uri)) return NavigationVerdict::allow;
  }
  if (request.user_link && is_web_or_mail(request.uri)) return NavigationVerdict::hand_to_system;
  return NavigationVerdict::ignore;
}

std::string_view origin_of(std::string_view uri) {
  size_t authority = uri.find("://");
  if (authority == std::string_view::npos) return {};
  size_t end = uri.find_first_of("/?#", authority + 3);
  return uri.substr(0, end);
}

}  // namespace quillmere::app
