// Path text: a native path as the UTF-8 string the page receives.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::system {

// A Windows path, given as UTF-16 code units, as UTF-8; an unpaired
// surrogate becomes U+FFFD. Text that came from UTF-8 converts back to the
// identical text.
std::string path_text_from_utf16(std::u16string_view units);

// The UTF-16 code units of a Windows path given as UTF-8 text: the inverse
// of path_text_from_utf16 for valid text. A byte that is not UTF-8 becomes
// U+FFFD, as path_text_from_bytes would read it.
std::u16string path_units_from_text(std::string_view text);

// A POSIX path, given as its bytes, as UTF-8; bytes that are not UTF-8
// become U+FFFD, so the result always crosses the bridge. UTF-8 paths come
// back unchanged.
std::string path_text_from_bytes(std::string_view bytes);

}  // namespace quillmere::system
