// The WHATWG decoders of the legacy encodings, each over a whole input with
// error mode "replacement". Internal to decode() in whatwg.cc.
#pragma once

#include <string_view>

#include "encoding/whatwg.h"

namespace quillmere::encoding::internal {

// `encoding` must be one of kSingleByteEncodings.
Decoded decode_single_byte(Encoding encoding, std::string_view bytes);
// GBK and gb18030 share this decoder.
Decoded decode_gb18030(std::string_view bytes);
Decoded decode_big5(std::string_view bytes);
Decoded decode_euc_jp(std::string_view bytes);
Decoded decode_iso_2022_jp(std::string_view bytes);
Decoded decode_shift_jis(std::string_view bytes);
Decoded decode_euc_kr(std::string_view bytes);

}  // namespace quillmere::encoding::internal
