// How a call travels as bytes: its large strings as raw UTF-8, then a
// header that is the call's JSON text without them, then the header's
// length. The strings come first so the page writes each one once, straight
// into the body, before it knows their lengths in bytes.
//
//   <string bytes>…<header>\n<header length in bytes, decimal>
//   header: {"id":N,"name":…,"args":{…},"bytes":[["text",<length>],…]}
//
// Each ["member", length] names a member of args whose string is the next
// one in the body; together they fill everything before the header. The page sends only
// well-formed text this way; a string with an unpaired surrogate stays in
// the JSON, where it is refused as before.
#pragma once

#include <string>
#include <string_view>

#include "app/bridge.h"
#include "core/result.h"

namespace quillmere::app {

// Decodes a call sent as bytes. Fails, without running anything, on a body
// that breaks the layout above, or on strings that are not valid UTF-8.
Result<BridgeCall> decode_framed_call(std::string_view body, std::string window_label,
                                      bool from_app_origin);

}  // namespace quillmere::app
