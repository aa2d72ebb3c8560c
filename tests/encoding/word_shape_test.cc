#include <gtest/gtest.h>

#include <string_view>

#include "encoding/detect_word_shape.h"
#include "encoding/letter_case.h"

namespace quillmere::encoding {
namespace {

struct ShapeCase {
  std::string_view text;
  bool misshapen;
};

const ShapeCase kShapeCases[] = {
    {"plain ASCII, nothing to judge", false},
    {"Il pacchetto non è installato", false},        // "è" is an Italian word
    {"Il pacchetto non č installato", true},         // "č" never stands alone
    {"Le fichier a été enregistré à Paris", false},
    {"Lietuvių kalba į namus", false},
    {"Этот документ описывает программу", false},
    {"קובץ לא קיים", false},
    {"Dokument wurde gespeichert für Sie", false},
    {"Dokument wurde gespeicherт", true},             // Latin and Cyrillic in one word
    {"> ÷ļįõ", true},                                 // only accented letters, symbol glued on
    {"price: 10 £ or 5 ½ dollars", false},            // symbols between spaces
    {"Ngư\xCC\x80\xC6\xA1i dùng", false},             // decomposed tone marks
    {"тсоНё, --no-messages", true},                   // a capital after small letters
    {"ÉâÉCÉZÉìÉX GPLv3+", true},                      // katakana read as Mac Roman
    {"GROßE DATEI, Größe 10 кБ, iPhone", false},     // sharp s, a unit, a brand
    {"Frac»ii alternative", true},                    // a guillemet inside a word
    {"« Fichier » et »Datei« und «archivo»", false},  // guillemets quoting
    {"--silent\tд.┼у", true},                         // a frame's corner against a letter
    {"┌──────┐\n│ Меню │\n└──────┘", false},           // a frame around a word
};

TEST(DetectorWordShape, FlagsOnlyWordsNoLanguageWrites) {
  for (size_t row = 0; row < std::size(kShapeCases); ++row) {
    const ShapeCase& c = kShapeCases[row];
    EXPECT_EQ(word_shape_cost(c.text) > 0, c.misshapen) << "row " << row << ": " << c.text;
  }
}

TEST(DetectorWordShape, LetterCaseOfTheCodePagesScripts) {
  struct Case {
    char32_t letter;
    LetterCase letter_case;
  };
  constexpr auto kSmall = LetterCase::kSmall;
  constexpr auto kCapital = LetterCase::kCapital;
  constexpr auto kNone = LetterCase::kNone;
  const Case cases[] = {
      {U'a', kSmall},    {U'Z', kCapital}, {U'1', kNone},     {U'À', kCapital}, {U'Þ', kCapital},
      {U'×', kNone},     {U'ß', kSmall},   {U'ÿ', kSmall},    {U'÷', kNone},    {U'Ā', kCapital},
      {U'ķ', kSmall},    {U'ĸ', kSmall},   {U'Ĺ', kCapital},  {U'ň', kSmall},   {U'ŉ', kSmall},
      {U'Ŋ', kCapital},  {U'ŷ', kSmall},   {U'Ÿ', kCapital},  {U'Ź', kCapital}, {U'ž', kSmall},
      {U'ſ', kSmall},    {U'Ά', kCapital}, {U'ΐ', kSmall},    {U'Ω', kCapital}, {U'ώ', kSmall},
      {U'Ѐ', kCapital},  {U'Я', kCapital}, {U'а', kSmall},    {U'џ', kSmall},   {U'Ґ', kCapital},
      {U'ґ', kSmall},    {U'«', kNone},    {U'中', kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letter_case(c.letter), c.letter_case) << "U+" << std::hex << static_cast<unsigned>(c.letter);
  }
}

}  // namespace
}  // namespace quillmere::encoding
