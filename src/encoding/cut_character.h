// A file that is ASCII but for one UTF-8 character cut short: the lead
// byte, maybe a continuation byte or two, then ASCII or the end. The same
// bytes are also ASCII text with one legacy character, as in "Lautst\xC3"
// ("Lautstä" cut, or "LautstÃ" in windows-1252); the legacy reading of that
// one character decides.
#pragma once

#include <string_view>

namespace quillmere::encoding {

// Whether all of `bytes` is ASCII but for one malformed UTF-8 sequence
// that begins with a lead byte: a character cut short or cut off by the
// end, with no well-formed character beyond ASCII anywhere.
bool is_ascii_but_one_cut_utf8_character(std::string_view bytes) noexcept;

// Whether `legacy_text` (valid UTF-8), the best legacy reading of such
// bytes, puts there a character no writer would: an uppercase letter
// straight after a lowercase one ("LautstÃ", "despuĂ", and "WÃhlen"), or
// a character of another script among Latin words (the lone "ц" of KOI8-U,
// the "鈥" of GBK; a letter of another alphabet only when text follows
// it). A legacy file holds its accents where its language does, and text
// in another script more than once; a cut UTF-8 character leaves just
// these readings.
bool misreads_cut_utf8_character(std::string_view legacy_text) noexcept;

}  // namespace quillmere::encoding
