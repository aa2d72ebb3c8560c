/*
 * Turns a label into an Encoding value, and that value into a name or a decoder.
 * encoding_for_label trims and lowercases its input and searches a sorted table; the value it
 * gives selects the spelling in encoding_name and the decoder in decode. The functions keep no
 * state between calls, and an unknown label gives nothing, which leaves the choice of a fallback
 * to the caller.
 */
#include "encoding/whatwg.h"

#include <algorithm>
#include <cstring>

#include "encoding/indexes.h"
#include "encoding/legacy_decoders.h"
#include "encoding/utf16.h"
#include "encoding/utf8.h"

namespace quillmere::encoding {

std::string_view encoding_name(Encoding encoding) noexcept {
  switch (encoding) {
    case Encoding::kUtf8: return "UTF-8";
    case Encoding::kIbm866: return "IBM866";
    case Encoding::kIso8859_2: return "ISO-8859-2";
    case Encoding::kIso8859_3: return "ISO-8859-3";
    case Encoding::kIso8859_4: return "ISO-8859-4";
    case Encoding::kIso8859_5: return "ISO-8859-5";
    case Encoding::kIso8859_6: return "ISO-8859-6";
    case Encoding::kIso8859_7: return "ISO-8859-7";
    case Encoding::kIso8859_8: return "ISO-8859-8";
    case Encoding::kIso8859_8I: return "ISO-8859-8-I";
    case Encoding::kIso8859_10: return "ISO-8859-10";
    case Encoding::kIso8859_13: return "ISO-8859-13";
    case Encoding::kIso8859_14: return "ISO-8859-14";
    case Encoding::kIso8859_15: return "ISO-8859-15";
    case Encoding::kIso8859_16: return "ISO-8859-16";
    case Encoding::kKoi8R: return "KOI8-R";
    case Encoding::kKoi8U: return "KOI8-U";
    case Encoding::kMacintosh: return "macintosh";
    case Encoding::kWindows874: return "windows-874";
    case Encoding::kWindows1250: return "windows-1250";
    case Encoding::kWindows1251: return "windows-1251";
    case Encoding::kWindows1252: return "windows-1252";
    case Encoding::kWindows1253: return "windows-1253";
    case Encoding::kWindows1254: return "windows-1254";
    case Encoding::kWindows1255: return "windows-1255";
    case Encoding::kWindows1256: return "windows-1256";
    case Encoding::kWindows1257: return "windows-1257";
    case Encoding::kWindows1258: return "windows-1258";
    case Encoding::kXMacCyrillic: return "x-mac-cyrillic";
    case Encoding::kGbk: return "GBK";
    case Encoding::kGb18030: return "gb18030";
    case Encoding::kBig5: return "Big5";
    case Encoding::kEucJp: return "EUC-JP";
    case Encoding::kIso2022Jp: return "ISO-2022-JP";
    case Encoding::kShiftJis: return "Shift_JIS";
    case Encoding::kEucKr: return "EUC-KR";
    case Encoding::kUtf16Be: return "UTF-16BE";
    case Encoding::kUtf16Le: return "UTF-16LE";
  }
  // Reached only by a value that is none of the enumerators; a new enumerator without a case above
  // would be named UTF-8 too.
  return "UTF-8";
}

std::optional<Encoding> encoding_for_label(std::string_view label) noexcept {
  // The standard's white space: tab, line feed, form feed, carriage return, space.
  constexpr std::string_view kWhiteSpace = "\t\n\f\r ";
  const size_t begin = label.find_first_not_of(kWhiteSpace);
  // An empty label, or one of white space alone, ends here, so the search from the end below is
  // sure to find a character.
  if (begin == std::string_view::npos) return std::nullopt;
  // For " utf-8\n" begin is 1 and the last other character is at 5, which keeps 5 - 1 + 1 = 5
  // characters.
  label = label.substr(begin, label.find_last_not_of(kWhiteSpace) - begin + 1);

  char lower[32];
  // This check also keeps the copy below inside `lower`: at most 31 characters pass.
  if (label.size() >= sizeof lower) return std::nullopt;  // longer than any label
  for (size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    // Only A to Z change, whatever the locale; other bytes stay as they are and have to match the
    // table exactly.
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view key(lower, label.size());
  const internal::LabelEntry* begin_entry = internal::kLabels;
  const internal::LabelEntry* end_entry = internal::kLabels + internal::kLabelCount;
  // The binary search needs kLabels in ascending byte order with lowercase labels; an entry out of
  // place could be missed.
  const auto* found = std::lower_bound(
      begin_entry, end_entry, key,
      [](const internal::LabelEntry& entry, std::string_view k) { return std::string_view(entry.label) < k; });
  // lower_bound gives the first label not less than the key, which may be a different, greater one
  // or the end, so the end is ruled out before the entry is read.
  if (found == end_entry || std::string_view(found->label) != key) return std::nullopt;
  return found->encoding;
}

Decoded decode(Encoding encoding, std::string_view bytes) {
  switch (encoding) {
    case Encoding::kUtf8: return decode_utf8(bytes);
    case Encoding::kUtf16Be: return decode_utf16(bytes, /*big_endian=*/true);
    case Encoding::kUtf16Le: return decode_utf16(bytes, /*big_endian=*/false);
    // Both names share one decoder; they differ only in what encoding_name gives.
    case Encoding::kGbk:
    case Encoding::kGb18030: return internal::decode_gb18030(bytes);
    case Encoding::kBig5: return internal::decode_big5(bytes);
    case Encoding::kEucJp: return internal::decode_euc_jp(bytes);
    case Encoding::kIso2022Jp: return internal::decode_iso_2022_jp(bytes);
    case Encoding::kShiftJis: return internal::decode_shift_jis(bytes);
    case Encoding::kEucKr: return internal::decode_euc_kr(bytes);
    // One function serves the remaining encodings and is told which it is. A new multi-byte
    // encoding needs its own case, or it would land here.
    default: return internal::decode_single_byte(encoding, bytes);
  }
}

}  // namespace quillmere::encoding
