#include "encoding/detect_scoring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "encoding/damage.h"
#include "encoding/detect_language_tables.h"
#include "encoding/detect_word_shape.h"
#include "encoding/utf8.h"

namespace quillmere::encoding {
namespace {

using CostMap = std::unordered_map<char32_t, int>;

// A letter pair as one key: first character high, second low.
using PairKey = uint64_t;

PairKey pair_key(char32_t first, char32_t second) {
  return (static_cast<PairKey>(first) << 32) | second;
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

// ASCII beyond this many characters per non-ASCII one is taken for
// English or markup, which says little about the language: it costs each
// language at most kAsciiCostBeyond a character.
constexpr long kAsciiPerLetter = 10;
constexpr long kAsciiCostBeyond = 1;

// A letter pair costs what it is rarer than its two characters make it
// expected; one the language never writes costs the most. Pairs more
// common than expected earn nothing: the characters already paid for them.
constexpr int kUnseenPairCost = 50;

// What a character stands for in a letter pair: any ASCII letter is one
// class, and a word's edge (ASCII other than letters, spaces) another.
constexpr char32_t kAsciiLetter = U'a';
constexpr char32_t kWordEdge = U' ';

char32_t pair_class(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? kAsciiLetter : kWordEdge;
  if (c == 0xA0 || (c >= 0x2000 && c <= 0x200F) || c == 0x202F || c == 0x3000) return kWordEdge;
  return c;
}

bool ascii_class(char32_t c) { return c == kAsciiLetter || c == kWordEdge; }

struct Language {
  const LanguageTable* table;
  CostMap costs;
  std::unordered_map<PairKey, int> pair_costs;  // beyond the characters' costs

  int character_cost(char32_t c) const {
    auto found = costs.find(c);
    return found != costs.end() ? found->second
           : implausible(c)     ? kImplausibleCost
                                : table->unseen_cost;
  }
};

const std::vector<Language>& languages() {
  static const std::vector<Language> all = [] {
    std::vector<Language> out;
    for (const LanguageTable& table : language_tables()) {
      Language language{&table, {}, {}};
      size_t i = 0;
      for (unsigned char cost : table.costs) {
        if (i >= table.characters.size()) break;
        language.costs.emplace(next_code_point(table.characters, i), cost);
      }
      const auto class_cost = [&](char32_t c) {
        return ascii_class(c) ? table.ascii_cost : language.character_cost(c);
      };
      size_t k = 0;
      for (const PairCostRun& run : table.pair_costs) {
        for (unsigned short n = 0; n < run.count && k < table.pairs.size(); ++n) {
          char32_t first = next_code_point(table.pairs, k);
          if (k >= table.pairs.size()) break;
          char32_t second = next_code_point(table.pairs, k);
          int beyond = run.cost - class_cost(first) - class_cost(second);
          language.pair_costs.emplace(pair_key(first, second), std::clamp(beyond, 0, kUnseenPairCost));
        }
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

template <typename Key>
std::vector<std::pair<Key, long>> counted(std::vector<Key>& keys) {
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<Key, long>> out;
  for (size_t i = 0; i < keys.size();) {
    size_t j = i;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    out.emplace_back(keys[i], static_cast<long>(j - i));
    i = j;
  }
  return out;
}

// Each distinct non-ASCII code point and letter pair with how often it
// occurs, plus the number of ASCII characters: cost only depends on these.
struct Histogram {
  long ascii = 0;
  long implausible_ascii = 0;
  long non_ascii = 0;
  std::vector<std::pair<char32_t, long>> others;
  std::vector<std::pair<PairKey, long>> pairs;
};

Histogram histogram_of(std::string_view text) {
  Histogram histogram;
  std::vector<char32_t> code_points;
  std::vector<PairKey> pairs;
  char32_t previous = kWordEdge;
  const auto add_pair = [&](char32_t current) {
    if (!ascii_class(previous) || !ascii_class(current)) pairs.push_back(pair_key(previous, current));
    previous = current;
  };
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      c = static_cast<unsigned char>(text[i]);
      ++histogram.ascii;
      if (implausible(c)) ++histogram.implausible_ascii;
      ++i;
    } else {
      c = next_code_point(text, i);
      code_points.push_back(c);
    }
    add_pair(pair_class(c));
  }
  add_pair(kWordEdge);
  histogram.non_ascii = static_cast<long>(code_points.size());
  histogram.others = counted(code_points);
  histogram.pairs = counted(pairs);
  return histogram;
}

// What each malformed sequence in a damaged double-byte reading costs,
// beyond the U+FFFD it leaves, which no language writes either. On the
// detection corpus 100 already let Persian windows-1256 text read as
// damaged GBK or EUC-KR; 150 keeps the clean results (one 30-byte sample
// in 16,551 lost) and loses damaged files only where they hold a few CJK
// characters among ASCII.
constexpr long kDamageCost = 150;

// An encoding no language table speaks for is read against all of them,
// and must be clearly better to win.
constexpr long kNoLanguageHandicap = 40;

long language_cost(const Language& language, const Histogram& histogram) {
  long plausible_ascii = histogram.ascii - histogram.implausible_ascii;
  long near_letters = std::min(plausible_ascii, kAsciiPerLetter * histogram.non_ascii);
  long ascii_cost = language.table->ascii_cost;
  long total = near_letters * ascii_cost +
               (plausible_ascii - near_letters) * std::min(ascii_cost, kAsciiCostBeyond) +
               histogram.implausible_ascii * kImplausibleCost;
  for (const auto& [code_point, count] : histogram.others) {
    total += count * language.character_cost(code_point);
  }
  // Languages written in ideographs list no pairs.
  if (language.pair_costs.empty()) return total;
  for (const auto& [pair, count] : histogram.pairs) {
    auto found = language.pair_costs.find(pair);
    total += count * (found != language.pair_costs.end() ? found->second : kUnseenPairCost);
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
  size_t damage = decoded.replacements;
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  // A prefix may end inside a character; that one replacement is not the
  // bytes' fault.
  if (damage > 0 && cut_at_end && text.ends_with(kReplacement)) {
    text.remove_suffix(kReplacement.size());
    --damage;
  }
  if (damage == 0) return text_cost(encoding, text);
  // A double-byte reading with a little damage stays in the running and
  // pays for each damaged place; any other reading with a malformed
  // sequence is not the file's encoding.
  if (!is_double_byte(encoding) || !reads_as_damaged_text(decoded)) return std::nullopt;
  return text_cost(encoding, text) + kDamageCost * static_cast<long>(damage);
}

}  // namespace quillmere::encoding
