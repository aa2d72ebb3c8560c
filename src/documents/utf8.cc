/*
 * Checks and repairs UTF-8 by stepping from one sequence to the next, with a single classifier
 * deciding what is well-formed for both. The check stops at the first ill-formed sequence. The
 * repair runs that check first and rebuilds the text only when it fails.
 */
#include "documents/utf8.h"

namespace quillmere::documents {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, or 0 when ill-formed; then
// `*maximal` is the length of the maximal ill-formed subsequence (at least 1).
size_t sequence_length(std::string_view bytes, size_t at, size_t* maximal) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  *maximal = 1;
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A narrower second byte rules out overlong forms and surrogates: E0 80 80 fails because 0x80
    // is below 0xA0, ED A0 80 because 0xA0 is above 0x9F.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return 0;
    unsigned char next = byte(at + i);
    bool fits = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    if (!fits) return 0;
    *maximal = i + 1;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    size_t maximal;
    size_t length = sequence_length(bytes, at, &maximal);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string repair_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string repaired;
  repaired.reserve(bytes.size() + 8);
  size_t at = 0;
  while (at < bytes.size()) {
    size_t maximal;
    size_t length = sequence_length(bytes, at, &maximal);
    if (length == 0) {
      repaired += kReplacement;
      // At least 1, so the loop always advances. For E2 82 41 it is 2: one replacement covers E2
      // 82, and 41 is read next as "A".
      at += maximal;
    } else {
      repaired.append(bytes.substr(at, length));
      at += length;
    }
  }
  return repaired;
}

}  // namespace quillmere::documents
