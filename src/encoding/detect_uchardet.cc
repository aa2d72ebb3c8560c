#include "encoding/detect_uchardet.h"

namespace quillmere::encoding {
namespace {

// uchardet's names that are not WHATWG labels, or that are labels of an
// encoding that reads the same text worse.
struct NameMapping {
  std::string_view uchardet_name;
  std::optional<Encoding> encoding;
};

constexpr NameMapping kNameMappings[] = {
    // Plain ASCII is what windows-1252 decodes identically.
    {"ASCII", Encoding::kWindows1252},
    // WHATWG's EUC-KR decoder is Microsoft's Unified Hangul Code.
    {"UHC", Encoding::kEucKr},
    {"MAC-CYRILLIC", Encoding::kXMacCyrillic},
    {"ISO-8859-11", Encoding::kWindows874},
    // KOI8-U differs from KOI8-R only where KOI8-R has box-drawing signs,
    // and uchardet calls Ukrainian text KOI8-R.
    {"KOI8-R", Encoding::kKoi8U},
    // Without a byte-order mark uchardet means the little-endian form.
    {"UTF-16", Encoding::kUtf16Le},
    // Encodings no WHATWG decoder reads; the caller picks another way.
    {"UTF-32", std::nullopt},
    {"UTF-32BE", std::nullopt},
    {"UTF-32LE", std::nullopt},
    {"X-ISO-10646-UCS-4-3412", std::nullopt},
    {"X-ISO-10646-UCS-4-2143", std::nullopt},
    {"ISO-2022-CN", std::nullopt},
    {"ISO-2022-KR", std::nullopt},
    {"HZ-GB-2312", std::nullopt},
    {"EUC-TW", std::nullopt},
    {"VISCII", std::nullopt},
    {"IBM852", std::nullopt},
    {"IBM855", std::nullopt},
    {"IBM862", std::nullopt},
    {"CP737", std::nullopt},
    {"MAC-CENTRALEUROPE", std::nullopt},
    {"GEORGIAN-ACADEMY", std::nullopt},
    {"GEORGIAN-PS", std::nullopt},
};

bool same_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<Encoding> encoding_for_uchardet_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const NameMapping& mapping : kNameMappings) {
    if (same_ascii_case_insensitive(mapping.uchardet_name, name)) return mapping.encoding;
  }
  // Everything else uchardet says (BIG5, SHIFT_JIS, WINDOWS-1251, TIS-620,
  // ISO-8859-1, ISO-8859-9, ...) is one of the standard's labels.
  return encoding_for_label(name);
}

}  // namespace quillmere::encoding
