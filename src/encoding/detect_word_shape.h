// Judges the words of a decoding by their shape alone: a wrong decoding
// makes words no language writes, whatever its letters' frequencies.
#pragma once

#include <string_view>

namespace quillmere::encoding {

// Extra cost, in tenths of a nat, of the misshapen words in `text` (valid
// UTF-8): words mixing two scripts, Latin words made only of accented
// letters, a lone accented letter that is no word, symbols glued to
// letters. Zero for text whose words all look written.
long word_shape_cost(std::string_view text);

}  // namespace quillmere::encoding
