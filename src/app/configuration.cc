/*
 * Reads the configuration text into typed structs and hands out the JSON texts built into the
 * program. Bad syntax, a missing required member and a wrong type all come back as a failed
 * Result, so no JSON exception leaves the parser. An empty window list passes here; start_shell is
 * what refuses it.
 */
#include "app/configuration.h"

#include <nlohmann/json.hpp>

namespace quillmere::app {

namespace embedded {
// Without extern, a const at namespace scope would have internal linkage and could not be defined
// in another source.
extern const std::string_view app_json;
extern const std::string_view permissions_json;
extern const std::string_view capability_json;
}  // namespace embedded

Result<AppConfig> parse_configuration(std::string_view json_text) {
  using nlohmann::json;
  // The false turns parse exceptions off; bad syntax gives a discarded value instead.
  json root = json::parse(json_text, nullptr, false);
  if (root.is_discarded()) return fail("configuration is not valid JSON");
  try {
    AppConfig config;
    const json& identity = root.at("identity");
    // The order must match PackageInfo's fields: five are strings, so a swap would still compile.
    config.package = PackageInfo{
        identity.at("product_name").get<std::string>(), identity.at("version").get<std::string>(),
        identity.at("identifier").get<std::string>(), identity.at("package_name").get<std::string>(),
        identity.at("description").get<std::string>(),
        identity.at("authors").get<std::vector<std::string>>()};
    for (const json& w : root.at("windows")) {
      WindowConfig window;
      window.label = w.at("label").get<std::string>();
      // value() falls back only when the member is absent; one of the wrong type still throws.
      // These defaults repeat WindowConfig's and must stay in step with them.
      window.create_at_start = w.value("create_at_start", true);
      window.page = w.at("page").get<std::string>();
      window.title = w.at("title").get<std::string>();
      window.width = w.at("width").get<int>();
      window.height = w.at("height").get<int>();
      window.min_width = w.value("min_width", 0);
      window.min_height = w.value("min_height", 0);
      window.centered = w.value("centered", false);
      window.resizable = w.value("resizable", true);
      window.maximizable = w.value("maximizable", true);
      window.minimizable = w.value("minimizable", true);
      window.closable = w.value("closable", true);
      window.decorated = w.value("decorated", true);
      window.visible = w.value("visible", true);
      window.focused = w.value("focused", true);
      window.fullscreen = w.value("fullscreen", false);
      window.maximized = w.value("maximized", false);
      config.windows.push_back(std::move(window));
    }
    config.content_security_policy = root.at("security").at("csp").get<std::string>();
    // The build object is required; only dev_url inside it may be absent.
    config.dev_url = root.at("build").value("dev_url", "");
    return config;
  } catch (const json::exception& error) {
    return fail(std::string("malformed configuration: ") + error.what());
  }
}

std::string_view compiled_configuration() { return embedded::app_json; }
std::string_view compiled_permission_definitions() { return embedded::permissions_json; }
std::string_view compiled_capability() { return embedded::capability_json; }

}  // namespace quillmere::app
