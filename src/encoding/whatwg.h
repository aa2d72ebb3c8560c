// The WHATWG Encoding Standard's decoders for the encodings a document may
// be detected as. Decoding never fails: malformed input becomes U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::encoding {

enum class Encoding {
  kUtf8,
  kIbm866,
  kIso8859_2,
  kIso8859_3,
  kIso8859_4,
  kIso8859_5,
  kIso8859_6,
  kIso8859_7,
  kIso8859_8,
  kIso8859_8I,
  kIso8859_10,
  kIso8859_13,
  kIso8859_14,
  kIso8859_15,
  kIso8859_16,
  kKoi8R,
  kKoi8U,
  kMacintosh,
  kWindows874,
  kWindows1250,
  kWindows1251,
  kWindows1252,
  kWindows1253,
  kWindows1254,
  kWindows1255,
  kWindows1256,
  kWindows1257,
  kWindows1258,
  kXMacCyrillic,
  kGbk,
  kGb18030,
  kBig5,
  kEucJp,
  kIso2022Jp,
  kShiftJis,
  kEucKr,
  kUtf16Be,
  kUtf16Le,
};

// The encoding's name as the standard spells it ("GBK", "Shift_JIS", ...).
std::string_view encoding_name(Encoding encoding) noexcept;

// The encoding a label names (ASCII case-insensitive, surrounding ASCII
// white space ignored), or nothing for an unknown label or one of the
// encodings above that this module does not decode ("replacement",
// "x-user-defined").
std::optional<Encoding> encoding_for_label(std::string_view label) noexcept;

struct Decoded {
  std::string text;   // valid UTF-8
  bool replaced = false;  // whether any U+FFFD came from malformed input
  size_t replacements = 0;  // how many did
};

// Decodes all of `bytes` with `encoding`, without looking for a byte-order
// mark, exactly as the standard's decoder with error mode "replacement".
Decoded decode(Encoding encoding, std::string_view bytes);

}  // namespace quillmere::encoding
