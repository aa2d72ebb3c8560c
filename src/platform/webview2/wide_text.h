// UTF-8 text as the UTF-16 strings Win32 and WebView2 take, and back, by
// the path-text rules: an unpaired surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "system/path_text.h"

namespace quillmere::webview2 {

inline std::wstring wide_from_utf8(std::string_view text) {
  std::u16string units = system::path_units_from_text(text);
  return std::wstring(units.begin(), units.end());
}

inline std::string utf8_from_wide(std::wstring_view units) {
  return system::path_text_from_utf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
}

}  // namespace quillmere::webview2
