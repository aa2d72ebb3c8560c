/*
 * Builds failure text from a SystemError, a message or a path, returning new strings that borrow
 * nothing from the arguments.
 */
#include "system/io_failure.h"

#include "system/system_message.h"

namespace quillmere::system {

std::string io_failure_text(const SystemError& error) {
  std::string text = system_message(error.code);
  // The empty test comes first because back() on an empty string is undefined; an all-blank
  // message shrinks to nothing.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                           text.back() == '\r' || text.back() == '\v' || text.back() == '\f')) {
    text.pop_back();
  }
  return text + " (os error " + std::to_string(error.code) + ")";
}

std::string quoted_path(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string at_path(std::string_view message, std::string_view path) {
  return std::string(message) + " at path " + quoted_path(path);
}

}  // namespace quillmere::system
