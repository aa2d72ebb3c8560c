/*
 * Completes a file name by comparing where its last dot and its last slash stand.
 */
#include "system/save_name.h"

namespace quillmere::system {

std::string with_default_extension(std::string path, std::string_view default_extension) {
  if (default_extension.empty() || path.empty() || path.back() == '.') return path;
  size_t slash = path.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // For "a.b/c" dot is 1 and base is 4, so a folder's dot does not count.
  bool has_dot = dot != std::string::npos && dot > base;
  if (has_dot) return path;
  path += '.';
  path += default_extension;
  return path;
}

}  // namespace quillmere::system
