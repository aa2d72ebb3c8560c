// The operating system's own text for an error code.
#pragma once

#include <string>

namespace quillmere::system {

// The system's message for `error_code` in UTF-8, in the system's default
// language, as the system gives it (trailing white space and all).
std::string system_message(int error_code);

}  // namespace quillmere::system
