/*
 * Finds the web-process extension from the running program's own path, then gives a web context
 * that folder and the settings the extension starts with. A failed search yields an empty string,
 * which the loader accepts, so the result can be passed on unchecked.
 */
#include "platform/gtk/bridge/extension.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

#include "bridge/scripts.h"
#include "platform/gtk/bridge/message_format.h"

namespace quillmere::gtk {

std::string bridge_extension_directory() {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return "";
  fs::path bin = program.parent_path();
  // A program at /opt/q/bin/app tries /opt/q/bin/web-extensions, then
  // /opt/q/lib/quillmere/web-extensions. With the error argument, a missing folder counts as false
  // instead of throwing.
  for (const fs::path& folder :
       {bin / "web-extensions", bin.parent_path() / "lib" / "quillmere" / "web-extensions"}) {
    if (fs::is_regular_file(folder / kBridgeExtensionFile, error)) return folder.string();
  }
  return "";
}

void load_bridge_extension(WebKitWebContext* context, const std::string& directory,
                           std::string_view app_origin) {
  if (directory.empty()) return;
  webkit_web_context_set_web_extensions_directory(context, directory.c_str());
  std::string origin(app_origin);
  std::string world(bridge::kBridgeWorldName);
  std::string functions(bridge::kBridgeSharedName);
  webkit_web_context_set_web_extensions_initialization_user_data(
      context,
      g_variant_new(kExtensionSettingsType, origin.c_str(), world.c_str(), functions.c_str()));
}

}  // namespace quillmere::gtk
