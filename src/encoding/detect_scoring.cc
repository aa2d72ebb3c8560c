#include "encoding/detect_scoring.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "encoding/detect_language_tables.h"
#include "encoding/detect_word_shape.h"

namespace quillmere::encoding {
namespace {

// Next code point of valid UTF-8 at `i`, advancing `i`.
char32_t next_code_point(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return text[i++];
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t cp = lead & (0x7F >> length);
  for (size_t k = 1; k < length && i + k < text.size(); ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
  i += length;
  return cp;
}

using CostMap = std::unordered_map<char32_t, int>;

struct Language {
  const LanguageTable* table;
  CostMap costs;
};

const std::vector<Language>& languages() {
  static const std::vector<Language> all = [] {
    std::vector<Language> out;
    for (const LanguageTable& table : language_tables()) {
      Language language{&table, {}};
      size_t i = 0;
      for (unsigned char cost : table.costs) {
        if (i >= table.characters.size()) break;
        language.costs.emplace(next_code_point(table.characters, i), cost);
      }
      out.push_back(std::move(language));
    }
    return out;
  }();
  return all;
}

bool written_in(const LanguageTable& table, Encoding encoding) {
  return std::find(table.encodings.begin(), table.encodings.end(), encoding) !=
         table.encodings.end();
}

// Characters no one types: controls other than line layout, and private
// use. A wrong decoding produces them; text in no language holds them.
constexpr int kImplausibleCost = 300;

bool implausible(char32_t code_point) {
  if (code_point < 0x20) {
    return code_point != '\t' && code_point != '\n' && code_point != '\r' && code_point != '\f';
  }
  return (code_point >= 0x7F && code_point <= 0x9F) || (code_point >= 0xE000 && code_point <= 0xF8FF);
}

// Each distinct non-ASCII code point with how often it occurs, plus the
// number of ASCII characters: cost only depends on these counts.
struct Histogram {
  long ascii = 0;
  long implausible_ascii = 0;
  std::vector<std::pair<char32_t, long>> others;
};

Histogram histogram_of(std::string_view text) {
  Histogram histogram;
  std::vector<char32_t> code_points;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++histogram.ascii;
      if (implausible(static_cast<unsigned char>(text[i]))) ++histogram.implausible_ascii;
      ++i;
    } else {
      code_points.push_back(next_code_point(text, i));
    }
  }
  std::sort(code_points.begin(), code_points.end());
  for (size_t i = 0; i < code_points.size();) {
    size_t j = i;
    while (j < code_points.size() && code_points[j] == code_points[i]) ++j;
    histogram.others.emplace_back(code_points[i], static_cast<long>(j - i));
    i = j;
  }
  return histogram;
}

// An encoding no language table speaks for is read against all of them,
// and must be clearly better to win.
constexpr long kNoLanguageHandicap = 40;

long language_cost(const Language& language, const Histogram& histogram) {
  long total = (histogram.ascii - histogram.implausible_ascii) * language.table->ascii_cost +
               histogram.implausible_ascii * kImplausibleCost;
  for (const auto& [code_point, count] : histogram.others) {
    auto found = language.costs.find(code_point);
    int cost = found != language.costs.end() ? found->second
               : implausible(code_point)     ? kImplausibleCost
                                             : language.table->unseen_cost;
    total += count * cost;
  }
  return total;
}

}  // namespace

const std::vector<Encoding>& scored_candidates() {
  static const std::vector<Encoding> candidates = [] {
    // Widely used encodings first: equal readings go to them.
    std::vector<Encoding> out = {
        Encoding::kGbk,          Encoding::kBig5,        Encoding::kShiftJis,
        Encoding::kEucJp,        Encoding::kEucKr,       Encoding::kWindows1252,
        Encoding::kWindows1251,  Encoding::kWindows1250, Encoding::kKoi8U,
        Encoding::kWindows1253,  Encoding::kWindows1254, Encoding::kWindows1255,
        Encoding::kWindows1256,  Encoding::kWindows1257, Encoding::kWindows1258,
        Encoding::kWindows874,   Encoding::kIso8859_15,  Encoding::kIso8859_2,
        Encoding::kIbm866,       Encoding::kIso8859_5,   Encoding::kXMacCyrillic,
        Encoding::kMacintosh,    Encoding::kIso8859_7,   Encoding::kIso8859_13,
        Encoding::kIso8859_4,
    };
    for (const Language& language : languages()) {
      for (Encoding encoding : language.table->encodings) {
        // gb18030 reads exactly what GBK reads; the detector names it apart.
        if (encoding == Encoding::kGb18030) continue;
        if (std::find(out.begin(), out.end(), encoding) == out.end()) out.push_back(encoding);
      }
    }
    return out;
  }();
  return candidates;
}

long text_cost(Encoding encoding, std::string_view text) {
  Histogram histogram = histogram_of(text);
  // A mixture of the languages written in `encoding`, each equally likely
  // a priori: a character common in many languages beats one that only a
  // single language likes.
  std::vector<long> costs;
  for (const Language& language : languages()) {
    if (written_in(*language.table, encoding)) costs.push_back(language_cost(language, histogram));
  }
  long handicap = 0;
  if (costs.empty()) {
    for (const Language& language : languages()) costs.push_back(language_cost(language, histogram));
    handicap = kNoLanguageHandicap;
  }
  long best = *std::min_element(costs.begin(), costs.end());
  double sum = 0;
  for (long cost : costs) sum += std::exp(-(cost - best) / 10.0);
  double prior = std::log(static_cast<double>(languages().size()));
  return best + handicap + std::lround(10.0 * (prior - std::log(sum))) + word_shape_cost(text);
}

std::optional<long> decoding_cost(Encoding encoding, std::string_view bytes, bool cut_at_end) {
  Decoded decoded = decode(encoding, bytes);
  std::string_view text = decoded.text;
  if (decoded.replaced) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    // A prefix may end inside a character; that one replacement is not the
    // bytes' fault.
    if (!cut_at_end || !text.ends_with(kReplacement)) return std::nullopt;
    text.remove_suffix(kReplacement.size());
    if (text.find(kReplacement) != std::string_view::npos) return std::nullopt;
  }
  return text_cost(encoding, text);
}

}  // namespace quillmere::encoding
