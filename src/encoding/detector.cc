// Placeholder until the real detector lands.
#include "encoding/detector.h"

namespace quillmere::encoding {

Encoding detect_encoding(std::string_view) { return Encoding::kGbk; }

}  // namespace quillmere::encoding
