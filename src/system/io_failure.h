// How a failed file-system operation becomes a message for the page.
#pragma once

#include <string>
#include <string_view>

#include "system/system_error.h"

namespace quillmere::system {

// The host's message for `error`'s code (trailing white space removed), then
// " (os error N)": "No such file or directory (os error 2)".
std::string io_failure_text(const SystemError& error);

// `path` in double quotes, each backslash and double quote escaped with a
// backslash: C:\a"b gives "C:\\a\"b".
std::string quoted_path(std::string_view path);

// `message` + " at path " + the quoted `path`: how failures about a save's
// temporary file name it.
std::string at_path(std::string_view message, std::string_view path);

}  // namespace quillmere::system
