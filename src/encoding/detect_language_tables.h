// How often each character occurs in the text of a language, for judging
// which decoding of unknown bytes reads like that language.
#pragma once

#include <span>
#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// `count` consecutive letter pairs that share one cost.
struct PairCostRun {
  unsigned char cost;
  unsigned short count;
};

// Costs are -log(probability) in tenths of a nat.
struct LanguageTable {
  const char* language;                   // locale name, "zh_CN", "fr", ...
  std::span<const Encoding> encodings;    // legacy encodings it is written in
  std::string_view characters;            // UTF-8, most frequent first
  std::span<const unsigned char> costs;   // one per character above
  int ascii_cost;                         // any ASCII character
  int unseen_cost;                        // any other character
  // Letter pairs the language writes, two characters each, most frequent
  // first: adjacent characters where one is a letter of no ASCII script,
  // any ASCII letter written as "a" and a word's edge as " ". Empty when
  // pairs say nothing about the language.
  std::string_view pairs;
  std::span<const PairCostRun> pair_costs;  // the pairs' costs, in order
};

// Every language the detector knows, in a fixed order.
std::span<const LanguageTable> language_tables();

}  // namespace quillmere::encoding
