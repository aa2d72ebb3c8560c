// The WHATWG index tables, generated at build time from the package data.
// Internal to the decoders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/whatwg.h"

namespace quillmere::encoding::internal {

inline constexpr int kSingleByteCount = 28;

// For each single-byte encoding, bytes 0x80..0xFF as packed UTF-8 (bytes in
// order from the low end, length in the top byte; 0 when unmapped).
extern const uint32_t kSingleByteUtf8[kSingleByteCount][128];
// Which Encoding each row of kSingleByteUtf8 belongs to.
extern const Encoding kSingleByteEncodings[kSingleByteCount];

// Index gb18030 (two-byte pointers), as packed UTF-8; every pointer maps.
extern const uint32_t kGb18030Utf8[23940];
// Index gb18030 ranges: pointer offsets, ascending, and their code points.
extern const uint32_t kGb18030RangePointers[207];
extern const uint32_t kGb18030RangeCodePoints[207];

// Code point per pointer; 0 when unmapped.
extern const uint32_t kBig5[19782];
extern const uint16_t kJis0208[11280];
extern const uint16_t kJis0212[8836];
extern const uint16_t kEucKr[23940];

struct LabelEntry {
  const char* label;  // lower case
  Encoding encoding;
};
// Every label of the encodings decoded here, sorted by label.
extern const LabelEntry kLabels[];
extern const size_t kLabelCount;

}  // namespace quillmere::encoding::internal
