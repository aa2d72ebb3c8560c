// Configuration: the app's identity and its one window, compiled in from
// the configuration folder and parsed once at start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace quillmere::app {

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string description;
  std::vector<std::string> authors;
};

struct WindowConfig {
  std::string label;
  bool create_at_start = true;
  std::string page;  // path in the asset set, without the leading "/"
  std::string title;
  int width = 0, height = 0;          // inner size, logical pixels
  int min_width = 0, min_height = 0;  // no maximum
  bool centered = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorated = true, visible = true, focused = true;
  bool fullscreen = false, maximized = false;
};

struct AppConfig {
  PackageInfo package;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  std::string dev_url;  // used only by development builds
};

// Parses the configuration text (config/app.json's form).
Result<AppConfig> parse_configuration(std::string_view json_text);

// The configuration, permission definitions and capability as compiled in.
std::string_view compiled_configuration();
std::string_view compiled_permission_definitions();
std::string_view compiled_capability();

}  // namespace quillmere::app
