// Any bytes, any encoding: decoding must not crash, must give valid UTF-8,
// and must agree with the UTF-8 validator where the two overlap.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "encoding/decode_document.h"
#include "encoding/utf8.h"
#include "encoding/whatwg.h"

namespace {

using namespace quillmere::encoding;

constexpr int kEncodingCount = static_cast<int>(Encoding::kUtf16Le) + 1;

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_document_label(const std::string& label) {
  if (label == "UTF-8" || label == "UTF-8 BOM" || label == "UTF-16 LE" || label == "UTF-16 BE" ||
      label == "GBK fallback") {
    return true;
  }
  return encoding_for_label(label).has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks what to run; the rest is the input.
  const uint8_t selector = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  if (selector >= kEncodingCount) {
    const DecodedText document = decode_document(bytes);
    check(is_valid_utf8(document.text));
    check(is_document_label(document.encoding));
    // Every undecodable place is a U+FFFD of the text.
    size_t replacements = 0;
    for (size_t at = document.text.find("\xEF\xBF\xBD"); at != std::string::npos;
         at = document.text.find("\xEF\xBF\xBD", at + 3)) {
      ++replacements;
    }
    check(document.undecodable <= replacements);
    return 0;
  }
  const auto encoding = static_cast<Encoding>(selector);
  const Decoded decoded = decode(encoding, bytes);
  check(is_valid_utf8(decoded.text));
  check(decoded.replaced == (decoded.replacements > 0));
  if (encoding == Encoding::kUtf8) {
    const bool valid = is_valid_utf8(bytes);
    check(decoded.replaced == !valid);
    if (valid) check(decoded.text == bytes);
  }
  if (!decoded.replaced) check(decoded.text.find("\xEF\xBF\xBD") == std::string::npos ||
                               encoding == Encoding::kUtf8 || encoding == Encoding::kUtf16Le ||
                               encoding == Encoding::kUtf16Be || encoding == Encoding::kGb18030 ||
                               encoding == Encoding::kGbk);
  return 0;
}
