// The name a Save dialog's answer is finally written under.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::system {

// `path` with "." and `default_extension` appended when its file name has no
// extension: no dot, or only a leading one (".hidden"). A name that ends in
// "." is left alone: its extension is empty, not missing, and the path rules
// refuse it like any other wrong extension.
std::string with_default_extension(std::string path, std::string_view default_extension);

}  // namespace quillmere::system
