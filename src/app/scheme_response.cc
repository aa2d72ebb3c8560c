/*
 * Turns a page path or a ready-made body into a full response. Each builder fills in the reason,
 * type and body, then ends in with_policy(), the one place that adds headers. A new kind of answer
 * must end there too, or it goes out without a policy.
 */
#include "app/scheme_response.h"

namespace quillmere::app {

namespace {

SchemeResponse with_policy(SchemeResponse response, std::string_view policy) {
  response.headers.emplace_back("Content-Security-Policy", std::string(policy));
  // The page is built once per release; a stale copy can never be served.
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

}  // namespace

SchemeResponse error_response(int status, std::string reason,
                              std::string_view content_security_policy) {
  SchemeResponse response;
  response.status = status;
  response.content_type = "text/plain; charset=utf-8";
  // Copied before the next line moves the string away; in the other order the body could be empty.
  response.body = reason;
  response.reason = std::move(reason);
  return with_policy(std::move(response), content_security_policy);
}

SchemeResponse json_response(std::string body, std::string_view content_security_policy) {
  SchemeResponse response;
  response.reason = "OK";
  response.content_type = "application/json; charset=utf-8";
  response.body = std::move(body);
  return with_policy(std::move(response), content_security_policy);
}

SchemeResponse respond_to_request(const AssetSet& assets, std::string_view path,
                                  std::string_view content_security_policy) {
  // Only these two forms get a default page. A path such as "/notes/" is looked up as it stands.
  if (path.empty() || path == "/") path = "/index.html";
  const EmbeddedAsset* asset = assets.find(path);
  if (asset == nullptr) return error_response(404, "Not Found", content_security_policy);
  Result<std::string> bytes = decompress(*asset);
  // The file exists but its bytes cannot be unpacked, so this is a 500 and not a 404.
  if (!bytes) return error_response(500, "Internal Server Error", content_security_policy);
  SchemeResponse response;
  response.reason = "OK";
  response.content_type = std::string(asset->mime_type);
  response.body = std::move(bytes).value();
  return with_policy(std::move(response), content_security_policy);
}

}  // namespace quillmere::app
