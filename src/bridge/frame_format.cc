/*
 * Reads a framed body from its end: the digits after the last newline give the header's length,
 * the header lists the strings, and the bytes before it are those strings in order.
 * call_from_message() decodes the header, then each string is put back into args under its name.
 */
#include "bridge/frame_format.h"

#include <nlohmann/json.hpp>

#include "encoding/utf8.h"

namespace quillmere::bridge {

namespace {

// Ten digits stay below 10,000,000,000, so the sum cannot overflow a 64-bit size_t before the
// limit is checked.
constexpr size_t kMaxLengthDigits = 10;

Result<BridgeCall> malformed() { return fail("bridge message is malformed"); }

}  // namespace

Result<BridgeCall> decode_framed_call(std::string_view body, std::string window_label,
                                      bool from_app_origin) {
  if (!framed_length_allowed(body.size())) return malformed();
  // Searched from the end because the strings may contain newlines themselves.
  size_t newline = body.rfind('\n');
  if (newline == std::string_view::npos || body.size() - newline - 1 == 0 ||
      body.size() - newline - 1 > kMaxLengthDigits) {
    return malformed();
  }
  size_t header_length = 0;
  for (char digit : body.substr(newline + 1)) {
    if (digit < '0' || digit > '9') return malformed();
    header_length = header_length * 10 + static_cast<size_t>(digit - '0');
  }
  // Must come before the subtractions below, which would wrap. With 5 string bytes and a 60-byte
  // header, the newline is at 65 and the header starts at 5.
  if (header_length > newline || header_length > kFramedHeaderLimit) return malformed();
  std::string_view header = body.substr(newline - header_length, header_length);
  std::string_view strings = body.substr(0, newline - header_length);

  // The header's own fields are read first; "bytes" is taken out before
  // the call is decoded so it never reaches a command.
  nlohmann::json parsed = nlohmann::json::parse(header, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return malformed();
  auto bytes = parsed.find("bytes");
  if (bytes == parsed.end() || !bytes->is_array()) return malformed();
  // Moved out first, because erase() destroys the element and invalidates `bytes`.
  nlohmann::json pieces = std::move(*bytes);
  parsed.erase("bytes");
  Result<BridgeCall> decoded =
      call_from_message(std::move(parsed), std::move(window_label), from_app_origin);
  if (!decoded) return decoded;
  BridgeCall call = std::move(decoded).value();
  if (!call.args.is_object()) return malformed();

  size_t offset = 0;
  for (const nlohmann::json& piece : pieces) {
    if (!piece.is_array() || piece.size() != 2 || !piece[0].is_string() ||
        !piece[1].is_number_unsigned()) {
      return malformed();
    }
    const std::string& member = piece[0].get_ref<const std::string&>();
    size_t length = piece[1].get<size_t>();
    // Comparing with what remains avoids an overflow in offset + length. The contains() test
    // refuses a member already in the JSON and also one listed twice, since the first is in args
    // by then.
    if (length > strings.size() - offset || call.args.contains(member)) return malformed();
    std::string_view text = strings.substr(offset, length);
    // Checked piece by piece, so a character split across two strings is refused.
    if (!encoding::is_valid_utf8(text)) return malformed();
    call.args[member] = std::string(text);
    call.sent_as_bytes.push_back(member);
    offset += length;
  }
  // Bytes that no piece claims make the call malformed; with an empty list there must be none.
  if (offset != strings.size()) return malformed();
  return call;
}

}  // namespace quillmere::bridge
