// How the app's URL scheme answers a request for a page file: the rules,
// without the web view, so they are tested on their own.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/asset_set.h"
#include "app/origin.h"

namespace quillmere::app {

// The scheme and host that make the app's own origin.
inline constexpr std::string_view kAppScheme = "quillmere";
inline constexpr std::string_view kAppOrigin = "quillmere://localhost";
inline constexpr std::string_view kAppStartUrl = "quillmere://localhost/index.html";

struct SchemeResponse {
  int status = 200;
  std::string reason;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The answer for `path` (the URL's path, "/" meaning "/index.html"): the
// decompressed file with its content type, or a 404 page. Every answer
// carries `content_security_policy` as its policy header.
SchemeResponse respond_to_request(const AssetSet& assets, std::string_view path,
                                  std::string_view content_security_policy);

// A plain-text answer with `status` whose body is the reason phrase.
SchemeResponse error_response(int status, std::string reason,
                              std::string_view content_security_policy);

// A JSON body (a bridge answer), never cached.
SchemeResponse json_response(std::string body, std::string_view content_security_policy);

}  // namespace quillmere::app
