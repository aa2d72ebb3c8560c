// uchardet's opinion, for builds that link it.
#include <uchardet/uchardet.h>

#include <memory>

#include "encoding/detect_uchardet.h"

namespace quillmere::encoding {
namespace {

// Lets unique_ptr free the C handle on every return path.
struct UchardetDeleter {
  void operator()(uchardet* detector) const { uchardet_delete(detector); }
};

}  // namespace

std::string uchardet_guess(std::string_view bytes) {
  std::unique_ptr<uchardet, UchardetDeleter> detector(uchardet_new());
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  // Ends the input so that the detector settles its guess before the charset is asked for.
  uchardet_data_end(detector.get());
  const char* charset = uchardet_get_charset(detector.get());
  // Copied because the name belongs to the detector, which is deleted on return.
  return charset ? std::string(charset) : std::string();
}

}  // namespace quillmere::encoding
