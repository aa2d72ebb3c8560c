// Whether a letter of the scripts the legacy code pages write is a capital
// or a small letter, without a Unicode database: Latin, Greek and Cyrillic
// keep their cases in plain ranges.
#pragma once

namespace quillmere::encoding {

enum class LetterCase { kNone, kSmall, kCapital };

// kNone for anything that is not a cased letter of ASCII, Latin-1,
// Latin Extended-A, Greek or Cyrillic.
constexpr LetterCase letter_case(char32_t c) noexcept {
  constexpr auto kSmall = LetterCase::kSmall;
  constexpr auto kCapital = LetterCase::kCapital;
  const auto alternating = [](char32_t c, char32_t first_capital) {
    return (c - first_capital) % 2 == 0 ? LetterCase::kCapital : LetterCase::kSmall;
  };
  if (c >= 'A' && c <= 'Z') return kCapital;
  if (c >= 'a' && c <= 'z') return kSmall;
  if (c >= 0xC0 && c <= 0xDE) return c == 0xD7 ? LetterCase::kNone : kCapital;
  if (c >= 0xDF && c <= 0xFF) return c == 0xF7 ? LetterCase::kNone : kSmall;
  if (c >= 0x100 && c <= 0x137) return alternating(c, 0x100);
  if (c == 0x138 || c == 0x149 || c == 0x17F) return kSmall;
  if (c >= 0x139 && c <= 0x148) return alternating(c, 0x139);
  if (c >= 0x14A && c <= 0x177) return alternating(c, 0x14A);
  if (c == 0x178) return kCapital;
  if (c >= 0x179 && c <= 0x17E) return alternating(c, 0x179);
  if (c == 0x386 || (c >= 0x388 && c <= 0x38F && c != 0x38B && c != 0x38D)) return kCapital;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return kCapital;
  if (c == 0x390 || (c >= 0x3AC && c <= 0x3CE)) return kSmall;
  if (c >= 0x400 && c <= 0x42F) return kCapital;
  if (c >= 0x430 && c <= 0x45F) return kSmall;
  if (c >= 0x460 && c <= 0x481) return alternating(c, 0x460);
  if (c >= 0x48A && c <= 0x4BF) return alternating(c, 0x48A);
  return LetterCase::kNone;
}

}  // namespace quillmere::encoding
