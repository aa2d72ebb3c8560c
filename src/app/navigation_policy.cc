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

}  // namespace

NavigationVerdict decide_navigation(std::string_view uri, std::string_view app_origin,
                                    bool new_window, bool user_link) {
  if (!new_window && is_on_origin(uri, app_origin)) return NavigationVerdict::allow;
  if (!user_link || uri.find(':') == std::string_view::npos) return NavigationVerdict::ignore;
  std::string scheme = lower_scheme(uri);
  if (scheme == "http" || scheme == "https" || scheme == "mailto") {
    return NavigationVerdict::hand_to_system;
  }
  return NavigationVerdict::ignore;
}

std::string_view origin_of(std::string_view uri) {
  size_t authority = uri.find("://");
  if (authority == std::string_view::npos) return {};
  size_t end = uri.find_first_of("/?#", authority + 3);
  return uri.substr(0, end);
}

}  // namespace quillmere::app
