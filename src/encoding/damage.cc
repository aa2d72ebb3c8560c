#include "encoding/damage.h"

#include <algorithm>

namespace quillmere::encoding {

bool is_double_byte(Encoding encoding) noexcept {
  switch (encoding) {
    case Encoding::kGbk:
    case Encoding::kGb18030:
    case Encoding::kBig5:
    case Encoding::kShiftJis:
    case Encoding::kEucJp:
    case Encoding::kEucKr:
      return true;
    default:
      return false;
  }
}

size_t non_ascii_characters(std::string_view text) noexcept {
  size_t count = 0;
  // Each non-ASCII character has exactly one lead byte, 0xC0 and above.
  for (char c : text) count += static_cast<unsigned char>(c) >= 0xC0;
  return count;
}

bool reads_as_damaged_text(const Decoded& decoded) noexcept {
  if (decoded.replacements == 0) return false;
  // Every replacement is itself one non-ASCII character of the text.
  size_t well_formed = non_ascii_characters(decoded.text) - decoded.replacements;
  const size_t faults = decoded.replacements;
  return well_formed >= faults * std::min(faults, kWellFormedPerDamage);
}

}  // namespace quillmere::encoding
