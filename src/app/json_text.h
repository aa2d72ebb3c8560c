// JSON text for command answers, written without a DOM: answers can be tens
// of megabytes (a whole document, a 20 MB image as a data URL) and go out on
// every call.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::app {

// Appends `text` to `out` as a JSON string literal. Valid UTF-8 is copied as
// it is, with only quotes, backslashes and control characters escaped;
// invalid UTF-8 comes out with U+FFFD in place of each bad sequence.
void append_json_string(std::string& out, std::string_view text);

// `text` as a JSON string literal.
std::string json_string(std::string_view text);

}  // namespace quillmere::app
