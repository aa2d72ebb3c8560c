// uchardet answers first; a character-frequency judgement of every
// plausible decoding checks it, because uchardet's weak spots (short
// Chinese text, Mac Roman, Cyrillic code pages) are where files come from.
#include "encoding/detector.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "encoding/damage.h"
#include "encoding/detect_scoring.h"
#include "encoding/detect_uchardet.h"

namespace quillmere::encoding {
namespace {

// Judging a prefix is enough to rank readings; the whole file is decoded
// only to confirm the winner.
constexpr size_t kJudgedPrefix = 16 * 1024;

// uchardet has seen more text than the tables: its answer wins unless
// another reading is clearly more plausible.
// In tenths of a nat.
constexpr long kUchardetBonus = 60;

// How many of the best readings are tried on the whole file.
constexpr size_t kWholeFileTries = 4;

struct Reading {
  Encoding encoding;
  long cost;  // after uchardet's bonus
};

// The judged prefix ends after a line break when there is one, so no
// character is cut: in every candidate a 0x0A byte is a line break.
std::string_view judged_prefix(std::string_view bytes) {
  if (bytes.size() <= kJudgedPrefix) return bytes;
  std::string_view prefix = bytes.substr(0, kJudgedPrefix);
  size_t line_end = prefix.rfind('\n');
  if (line_end != std::string_view::npos && line_end >= kJudgedPrefix / 2) {
    return prefix.substr(0, line_end + 1);
  }
  return prefix;
}

// GBK and gb18030 read the same; a file that uses gb18030's four-byte
// sequences is named after it.
bool has_four_byte_gb18030(std::string_view bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x81 || lead == 0xFF) continue;
    auto next = static_cast<unsigned char>(bytes[i + 1]);
    if (next >= 0x30 && next <= 0x39) return true;
    ++i;
  }
  return false;
}

Encoding named(Encoding encoding, std::string_view bytes) {
  if (encoding == Encoding::kGbk && has_four_byte_gb18030(bytes)) return Encoding::kGb18030;
  if (encoding == Encoding::kGb18030 && !has_four_byte_gb18030(bytes)) return Encoding::kGbk;
  return encoding;
}

std::vector<Reading> ranked_readings(std::string_view bytes, std::optional<Encoding> uchardet) {
  std::string_view prefix = judged_prefix(bytes);
  bool cut = prefix.size() < bytes.size();
  std::vector<Encoding> candidates = scored_candidates();
  // An answer no language table speaks for competes without the bonus.
  bool bonus = uchardet.has_value();
  if (uchardet && std::find(candidates.begin(), candidates.end(), *uchardet) == candidates.end()) {
    candidates.insert(candidates.begin(), *uchardet);
    bonus = false;
  }
  std::vector<Reading> readings;
  for (Encoding encoding : candidates) {
    std::optional<long> cost = decoding_cost(encoding, prefix, cut);
    if (!cost) continue;
    long adjusted = *cost;
    if (bonus && encoding == *uchardet) {
      adjusted -= kUchardetBonus;
    }
    readings.push_back({encoding, adjusted});
  }
  std::stable_sort(readings.begin(), readings.end(),
                   [](const Reading& a, const Reading& b) { return a.cost < b.cost; });
  return readings;
}

}  // namespace

Detection detect_and_decode(std::string_view bytes) {
  std::optional<Encoding> uchardet = encoding_for_uchardet_name(uchardet_guess(bytes));
  // gb18030 is judged as GBK, which reads the same.
  if (uchardet == Encoding::kGb18030) uchardet = Encoding::kGbk;
  // Bytes that are not UTF-8 cannot be read as UTF-8 without loss.
  if (uchardet == Encoding::kUtf8) uchardet.reset();

  std::vector<Reading> readings = ranked_readings(bytes, uchardet);
  bool judged_everything = bytes.size() <= kJudgedPrefix;
  size_t tries = 0;
  for (const Reading& reading : readings) {
    if (judged_everything) return {named(reading.encoding, bytes), std::nullopt};
    if (tries++ == kWholeFileTries) break;
    Decoded whole = decode(reading.encoding, bytes);
    // GBK and gb18030 decode alike, so the text stands for either name.
    // A damaged double-byte file is its own best reading, damage and all.
    if (!whole.replaced || (is_double_byte(reading.encoding) && reads_as_damaged_text(whole))) {
      return {named(reading.encoding, bytes), std::move(whole)};
    }
  }
  // Nothing reads the whole file cleanly: the caller's GBK reading is the
  // last resort.
  if (!readings.empty()) return {named(readings.front().encoding, bytes), std::nullopt};
  return {uchardet.value_or(Encoding::kGbk), std::nullopt};
}

Encoding detect_encoding(std::string_view bytes) { return detect_and_decode(bytes).encoding; }

}  // namespace quillmere::encoding
