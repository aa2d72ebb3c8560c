// Placeholder until the real decoders land: UTF-8 only.
#include "encoding/decode_document.h"

namespace quillmere::encoding {

DecodedText decode_document(std::string_view bytes) {
  return DecodedText{std::string(bytes), "UTF-8"};
}

}  // namespace quillmere::encoding
