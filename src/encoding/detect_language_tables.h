// How often each character occurs in the text of a language, for judging
// which decoding of unknown bytes reads like that language.
#pragma once

#include <span>
#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// Costs are -log(probability) in tenths of a nat.
struct LanguageTable {
  const char* language;                   // locale name, "zh_CN", "fr", ...
  std::span<const Encoding> encodings;    // legacy encodings it is written in
  std::string_view characters;            // UTF-8, most frequent first
  std::span<const unsigned char> costs;   // one per character above
  int ascii_cost;                         // any ASCII character
  int unseen_cost;                        // any other character
};

// Every language the detector knows, in a fixed order.
std::span<const LanguageTable> language_tables();

}  // namespace quillmere::encoding
