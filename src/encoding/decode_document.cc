#include "encoding/decode_document.h"

#include "encoding/detector.h"
#include "encoding/utf16.h"
#include "encoding/utf8.h"

namespace quillmere::encoding {
namespace {

bool starts_with(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

// UTF-16 after a mark: an odd byte at the end is dropped without a trace.
std::string utf16_after_mark(std::string_view bytes, bool big_endian) {
  std::string_view units = bytes.substr(2);
  units = units.substr(0, units.size() & ~size_t{1});
  return decode_utf16(units, big_endian).text;
}

}  // namespace

DecodedText decode_document(std::string_view bytes) {
  if (starts_with(bytes, "\xFF\xFE")) return {utf16_after_mark(bytes, false), "UTF-16 LE"};
  if (starts_with(bytes, "\xFE\xFF")) return {utf16_after_mark(bytes, true), "UTF-16 BE"};
  if (starts_with(bytes, "\xEF\xBB\xBF")) return {decode_utf8(bytes.substr(3)).text, "UTF-8 BOM"};
  if (is_valid_utf8(bytes)) return {std::string(bytes), "UTF-8"};
  Detection detection = detect_and_decode(bytes);
  if (detection.whole && !detection.whole->replaced) {
    return {std::move(detection.whole->text), std::string(encoding_name(detection.encoding))};
  }
  return decode_with_guess(bytes, detection.encoding);
}

DecodedText decode_document(std::string&& bytes) {
  const bool marked = starts_with(bytes, "\xFF\xFE") || starts_with(bytes, "\xFE\xFF") ||
                      starts_with(bytes, "\xEF\xBB\xBF");
  if (!marked && is_valid_utf8(bytes)) return {std::move(bytes), "UTF-8"};
  DecodedText decoded = decode_document(std::string_view(bytes));
  std::string().swap(bytes);
  return decoded;
}

DecodedText decode_with_guess(std::string_view bytes, Encoding guess) {
  Decoded decoded = decode(guess, bytes);
  if (!decoded.replaced) return {std::move(decoded.text), std::string(encoding_name(guess))};
  return {decode(Encoding::kGbk, bytes).text, "GBK fallback"};
}

}  // namespace quillmere::encoding
