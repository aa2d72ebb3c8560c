// Turns the bytes of a document file into text and a label saying how.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding {

struct DecodedText {
  std::string text;      // always valid UTF-8
  std::string encoding;  // "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE",
                         // a WHATWG encoding name, or "GBK fallback"
  // How many U+FFFD in `text` stand for bytes that could not be decoded;
  // a U+FFFD the file itself holds is not counted.
  size_t undecodable = 0;
};

// Never fails: any byte sequence gives text. A byte-order mark decides
// first (FF FE, then FE FF, then EF BB BF); then valid UTF-8 is taken as it
// is, and so is UTF-8 with a little damage (one U+FFFD for each maximal
// malformed subsequence); anything else goes to the detector and
// decode_with_guess. ASCII with one UTF-8 character cut short is damaged
// UTF-8 too, unless the detector's reading of it makes sense
// (cut_character.h).
DecodedText decode_document(std::string_view bytes);

// The same, taking the bytes over: valid UTF-8 without a mark becomes the
// text without a copy, which matters for documents of hundreds of MB.
DecodedText decode_document(std::string&& bytes);

// The last step of decode_document for bytes that are not valid UTF-8:
// decodes with `guess`. When that meets a malformed sequence, a damaged
// Big5, Shift_JIS, EUC-JP or EUC-KR file keeps its own reading and name
// (GBK would turn all of it into gibberish); anything else is decoded as
// GBK instead, labelled "GBK fallback".
DecodedText decode_with_guess(std::string_view bytes, Encoding guess);

}  // namespace quillmere::encoding
