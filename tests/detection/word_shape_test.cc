#include <gtest/gtest.h>

#include <string_view>

#include "encoding/detect_word_shape.h"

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
};

TEST(DetectorWordShape, FlagsOnlyWordsNoLanguageWrites) {
  for (size_t row = 0; row < std::size(kShapeCases); ++row) {
    const ShapeCase& c = kShapeCases[row];
    EXPECT_EQ(word_shape_cost(c.text) > 0, c.misshapen) << "row " << row << ": " << c.text;
  }
}

}  // namespace
}  // namespace quillmere::encoding
