// Whether an address is on an origin. Header-only, so the web process's
// bridge extension checks pages by the same rule without linking the app.
#pragma once

#include <string_view>

namespace quillmere::app {

// True when `uri` is on `origin` ("scheme://host[:port]"), that is, it
// starts with the origin followed by "/", "?", "#" or nothing.
inline bool is_on_origin(std::string_view uri, std::string_view origin) {
  if (uri.size() < origin.size() || uri.substr(0, origin.size()) != origin) return false;
  if (uri.size() == origin.size()) return true;
  char next = uri[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace quillmere::app
