// Builds without uchardet (there is none for Windows in our package set):
// the detector goes by its own language scoring alone.
#include "encoding/detect_uchardet.h"

namespace quillmere::encoding {

std::string uchardet_guess(std::string_view) { return {}; }

}  // namespace quillmere::encoding
