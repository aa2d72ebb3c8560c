#include "encoding/detect_word_shape.h"

#include <algorithm>
#include <array>

#include "encoding/letter_case.h"
#include "encoding/utf8.h"

namespace quillmere::encoding {
namespace {

// Per misshapen word; each about as unlikely as the rarest habits seen
// in the translations the language tables come from.
constexpr long kMixedScripts = 100;
constexpr long kOnlyAccentedLetters = 60;
constexpr long kLoneAccentedLetter = 60;
constexpr long kGluedSymbol = 60;
constexpr long kCapitalAfterSmall = 60;

enum class Script { kNone, kLatin, kGreek, kCyrillic, kHebrew, kArabic, kMark };

Script script_of(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Script::kLatin;
  if (c >= 0xC0 && c <= 0x24F) return c == 0xD7 || c == 0xF7 ? Script::kNone : Script::kLatin;
  if (c >= 0x1E00 && c <= 0x1EFF) return Script::kLatin;
  if (c >= 0x300 && c <= 0x36F) return Script::kMark;
  if (c >= 0x370 && c <= 0x3FF) return Script::kGreek;
  if (c >= 0x400 && c <= 0x4FF) return Script::kCyrillic;
  if (c >= 0x591 && c <= 0x5F4) return Script::kHebrew;
  if (c >= 0x610 && c <= 0x6FF) return Script::kArabic;
  return Script::kNone;
}

// Accented letters that are words on their own ("è", "à", "é", "å", "į",
// Vietnamese "ở"); any other standing alone is a misread.
bool lone_word(char32_t c) {
  constexpr std::array<char32_t, 22> kLoneWords = {
      U'à', U'á', U'è', U'é', U'ì', U'ò', U'ó', U'ù', U'å', U'į', U'ô',
      U'ý', U'ở', U'ổ', U'ả', U'À', U'È', U'É', U'Ô', U'Ó', U'Å', U'ő'};
  return std::find(kLoneWords.begin(), kLoneWords.end(), c) != kLoneWords.end();
}

// Symbols nobody writes against a letter; guillemets, degrees and
// superscripts are left out because they are. Box drawing and block
// elements make lines and frames, never words.
bool glue_suspect(char32_t c) {
  if (c >= 0x2500 && c <= 0x259F) return true;
  switch (c) {
    case 0xA2: case 0xA3: case 0xA4: case 0xA5: case 0xA6: case 0xA7: case 0xA8:
    case 0xAC: case 0xAF: case 0xB1: case 0xB4: case 0xB6: case 0xB8:
    case 0xBC: case 0xBD: case 0xBE: case 0xD7: case 0xF7:
      return true;
    default:
      return false;
  }
}

struct Word {
  unsigned scripts = 0;  // bit per Script
  int letters = 0;
  int ascii_letters = 0;
  char32_t first = 0;
  char32_t last = 0;
  bool capital_after_small = false;

  long cost() const {
    if (letters == 0) return 0;
    if (capital_after_small) return kCapitalAfterSmall;
    unsigned real = scripts & ~(1u << static_cast<int>(Script::kMark));
    if (real & (real - 1)) return kMixedScripts;
    if (real != 1u << static_cast<int>(Script::kLatin) || ascii_letters > 0) return 0;
    if (letters == 1) return lone_word(first) ? 0 : kLoneAccentedLetter;
    return kOnlyAccentedLetters;
  }
};

}  // namespace

long word_shape_cost(std::string_view text) {
  // Only text with non-ASCII characters can be misshapen.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return 0;
  }
  long total = 0;
  Word word;
  bool previous_glue = false;
  bool previous_letter = false;
  // Guillemets stand against a letter on one side; with letters on both
  // they are no quotation.
  bool guillemet_after_letter = false;
  for (size_t i = 0; i < text.size();) {
    char32_t c = next_code_point(text, i);
    Script script = script_of(c);
    bool letter = script != Script::kNone;
    if (letter) {
      word.scripts |= 1u << static_cast<int>(script);
      if (script != Script::kMark) {
        if (word.letters++ == 0) word.first = c;
        if (c < 0x80) ++word.ascii_letters;
        // "тсоНё": a capital inside a word after a small letter, where one
        // of the two is beyond ASCII (ASCII's camel case is common). A
        // small first letter is a unit's prefix ("кБ") or a brand's.
        if ((c >= 0x80 || word.last >= 0x80) && word.letters > 2 && word.last != U'ß' &&
            letter_case(word.last) == LetterCase::kSmall && letter_case(c) == LetterCase::kCapital) {
          word.capital_after_small = true;
        }
        word.last = c;
      }
      if (previous_glue || guillemet_after_letter) total += kGluedSymbol;
    } else {
      total += word.cost();
      word = Word{};
      bool glue = glue_suspect(c);
      if (glue && previous_letter) total += kGluedSymbol;
      previous_glue = glue;
    }
    if (letter) previous_glue = false;
    guillemet_after_letter = previous_letter && (c == U'«' || c == U'»');
    previous_letter = letter;
  }
  return total + word.cost();
}

}  // namespace quillmere::encoding
