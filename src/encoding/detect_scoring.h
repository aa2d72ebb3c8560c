// Judges how much a decoding of unknown bytes reads like the text of a
// language: the detector's second opinion next to uchardet.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

// The legacy encodings the language tables speak for, most widely used
// first; ties between candidates go to the earlier one.
const std::vector<Encoding>& scored_candidates();

// How unlikely `text` (valid UTF-8) is as text written in `encoding`, by
// its characters and letter pairs, in tenths of a nat: -log of its
// probability under an even mixture of the languages written in it (all
// languages, with a handicap, when none is).
// Lower is more plausible.
long text_cost(Encoding encoding, std::string_view text);

// Decodes `bytes` with `encoding` and gives text_cost of the result, or
// nothing when the decoder met a malformed sequence. A double-byte reading
// that reads as damaged text (damage.h) is not dropped but pays for each
// malformed sequence. `cut_at_end` says that
// `bytes` is a prefix, so a sequence cut off at its very end is forgiven.
std::optional<long> decoding_cost(Encoding encoding, std::string_view bytes, bool cut_at_end);

}  // namespace quillmere::encoding
