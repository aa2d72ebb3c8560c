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

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/bridge.h"
#include "core/result.h"
#include "documents/open_document.h"

namespace quillmere::bridge {

// The largest header a call may carry: its JSON without the large strings.
inline constexpr std::uint64_t kFramedHeaderLimit = 1024 * 1024;

// The longest call that travels as bytes. Its strings are at most a
// document's text, which takes up to three bytes of UTF-8 for each byte of
// the largest file Open reads, and the header. A longer claim is refused
// before anything of it is mapped, copied or read.
inline constexpr std::uint64_t kFramedCallLimit =
    3 * documents::kDocumentSizeLimit + kFramedHeaderLimit;

inline bool framed_length_allowed(std::uint64_t length) { return length <= kFramedCallLimit; }

// Decodes a call sent as bytes. Fails, without running anything, on a body
// that breaks the layout above, is longer than kFramedCallLimit or has a
// header longer than kFramedHeaderLimit, or on strings that are not valid
// UTF-8. Each string is copied once, into the call's arguments.
Result<BridgeCall> decode_framed_call(std::string_view body, std::string window_label,
                                      bool from_app_origin);

}  // namespace quillmere::bridge
