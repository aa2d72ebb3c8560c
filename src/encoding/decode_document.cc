#include "encoding/decode_document.h"

#include "encoding/cut_character.h"
#include "encoding/damage.h"
#include "encoding/detector.h"
#include "encoding/utf16.h"
#include "encoding/utf8.h"

namespace quillmere::encoding {
namespace {

bool starts_with(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

// UTF-16 after a mark: an odd byte at the end is dropped without a trace.
Decoded utf16_after_mark(std::string_view bytes, bool big_endian) {
  std::string_view units = bytes.substr(2);
  units = units.substr(0, units.size() & ~size_t{1});
  return decode_utf16(units, big_endian);
}

DecodedText labelled(Decoded decoded, std::string label) {
  return {std::move(decoded.text), std::move(label), decoded.replacements};
}

// `decoded` is all of `bytes` read with `guess`.
DecodedText settle(std::string_view bytes, Encoding guess, Decoded decoded) {
  if (!decoded.replaced) return labelled(std::move(decoded), std::string(encoding_name(guess)));
  const bool gbk = guess == Encoding::kGbk || guess == Encoding::kGb18030;
  if (!gbk && is_double_byte(guess) && reads_as_damaged_text(decoded)) {
    return labelled(std::move(decoded), std::string(encoding_name(guess)));
  }
  // GBK and gb18030 share one decoder: their reading is the fallback's.
  if (gbk) return labelled(std::move(decoded), "GBK fallback");
  return labelled(decode(Encoding::kGbk, bytes), "GBK fallback");
}

}  // namespace

DecodedText decode_document(std::string_view bytes) {
  if (starts_with(bytes, "\xFF\xFE")) return labelled(utf16_after_mark(bytes, false), "UTF-16 LE");
  if (starts_with(bytes, "\xFE\xFF")) return labelled(utf16_after_mark(bytes, true), "UTF-16 BE");
  if (starts_with(bytes, "\xEF\xBB\xBF")) return labelled(decode_utf8(bytes.substr(3)), "UTF-8 BOM");
  if (is_valid_utf8(bytes)) return {std::string(bytes), "UTF-8"};
  // A byte lost or added in a UTF-8 file leaves it UTF-8; no legacy
  // encoding reads as well-formed UTF-8 with so few faults.
  if (reads_as_damaged_utf8(bytes)) return labelled(decode_utf8(bytes), "UTF-8");
  Detection detection = detect_and_decode(bytes);
  if (is_ascii_but_one_cut_utf8_character(bytes)) {
    // ASCII text with one legacy character, or UTF-8 with its one
    // character cut: the legacy reading has to make sense there.
    Decoded legacy = detection.whole ? std::move(*detection.whole) : decode(detection.encoding, bytes);
    if (!legacy.replaced && misreads_cut_utf8_character(legacy.text)) {
      return labelled(decode_utf8(bytes), "UTF-8");
    }
    return settle(bytes, detection.encoding, std::move(legacy));
  }
  if (detection.whole) return settle(bytes, detection.encoding, std::move(*detection.whole));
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
  return settle(bytes, guess, decode(guess, bytes));
}

}  // namespace quillmere::encoding
