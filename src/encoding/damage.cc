#include "encoding/damage.h"

#include <algorithm>

#include "encoding/utf8.h"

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

namespace {

bool is_damage(size_t well_formed, size_t faults) {
  return faults > 0 && well_formed >= faults * std::min(faults, kWellFormedPerDamage);
}

// The most faults that `size` bytes can hold and still be damage: every
// well-formed character beyond ASCII takes at least two bytes.
size_t most_faults_of_damage(size_t size) {
  const size_t most_well_formed = size / 2;
  if (most_well_formed >= kWellFormedPerDamage * kWellFormedPerDamage) {
    return most_well_formed / kWellFormedPerDamage;
  }
  size_t faults = 0;
  while ((faults + 1) * (faults + 1) <= most_well_formed) ++faults;
  return faults;
}

}  // namespace

bool reads_as_damaged_text(const Decoded& decoded) noexcept {
  if (decoded.replacements == 0) return false;
  // Every replacement is itself one non-ASCII character of the text.
  return is_damage(non_ascii_characters(decoded.text) - decoded.replacements,
                   decoded.replacements);
}

bool reads_as_damaged_utf8(std::string_view bytes) noexcept {
  Utf8Tally tally = tally_utf8(bytes, most_faults_of_damage(bytes.size()));
  return !tally.cut_short && is_damage(tally.well_formed, tally.malformed);
}

}  // namespace quillmere::encoding
