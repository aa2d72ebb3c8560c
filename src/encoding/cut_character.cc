#include "encoding/cut_character.h"

#include "encoding/letter_case.h"
#include "encoding/utf8.h"

namespace quillmere::encoding {
namespace {

bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool capital_beyond_ascii(char32_t c) {
  return c >= 0x80 && letter_case(c) == LetterCase::kCapital;
}

// Letters (and their marks) of the alphabets a legacy code page writes
// other than Latin: Greek, Cyrillic, Hebrew, Arabic and Thai.
bool other_alphabet_letter(char32_t c) {
  return (c >= 0x370 && c <= 0x52F) || (c >= 0x591 && c <= 0x5F4) || (c >= 0x610 && c <= 0x6FF) ||
         (c >= 0xE01 && c <= 0xE5B);
}

// Kana, ideographs and Hangul.
bool cjk_character(char32_t c) {
  return (c >= 0x3041 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF);
}

}  // namespace

bool is_ascii_but_one_cut_utf8_character(std::string_view bytes) noexcept {
  const Utf8Tally tally = tally_utf8(bytes, 1);
  if (tally.cut_short || tally.malformed != 1 || tally.well_formed != 0) return false;
  // The one malformed sequence holds every byte beyond ASCII; a stray
  // continuation byte or a byte no UTF-8 character begins with is no cut.
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return byte >= 0xC2 && byte <= 0xF4;
  }
  return false;
}

bool misreads_cut_utf8_character(std::string_view legacy_text) noexcept {
  char32_t before_previous = ' ', previous = ' ';
  bool latin_word = false;  // two ASCII letters in a row somewhere
  bool capital_after_small = false;
  bool cjk = false;
  // A letter of another alphabet with more text after it; as the last
  // thing in the file it may begin a word the file was cut short of.
  bool other_alphabet = false, other_alphabet_last = false;
  for (size_t i = 0; i < legacy_text.size();) {
    const char32_t c = next_code_point(legacy_text, i);
    latin_word = latin_word || (ascii_letter(previous) && ascii_letter(c));
    capital_after_small = capital_after_small ||
                          (letter_case(previous) == LetterCase::kSmall && capital_beyond_ascii(c)) ||
                          // "WÃhlen": a second capital, then small letters.
                          (letter_case(before_previous) == LetterCase::kCapital &&
                           capital_beyond_ascii(previous) && letter_case(c) == LetterCase::kSmall);
    cjk = cjk || cjk_character(c);
    if (other_alphabet_letter(c)) {
      other_alphabet = other_alphabet_last = true;
    } else if (c > ' ') {
      other_alphabet_last = false;
    }
    before_previous = previous;
    previous = c;
  }
  const bool other_script = cjk || (other_alphabet && !other_alphabet_last);
  return capital_after_small || (other_script && latin_word);
}

}  // namespace quillmere::encoding
