// Turns the bytes of a document file into text and a label saying how.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::encoding {

struct DecodedText {
  std::string text;      // always valid UTF-8
  std::string encoding;  // "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE",
                         // a WHATWG encoding name, or "GBK fallback"
};

// Never fails: any byte sequence gives text.
DecodedText decode_document(std::string_view bytes);

}  // namespace quillmere::encoding
