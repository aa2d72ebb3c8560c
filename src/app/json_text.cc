#include "app/json_text.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encoding/utf8.h"

namespace quillmere::app {

namespace {

// Which bytes need an escape inside a JSON string.
constexpr std::array<bool, 256> kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escaped, sizeof escaped);
    }
  }
}

// The index of the first byte at or after `i` that needs an escape, or the
// text's size. Answers are mostly long runs with nothing to escape (a data
// URL has none), so the search goes sixteen bytes at a time.
size_t next_escape(std::string_view text, size_t i) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // A control byte is one that the unsigned minimum with 0x1F leaves as it is.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, last_control), bytes);
    const __m128i hit = _mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (const int mask = _mm_movemask_epi8(hit); mask != 0) return i + __builtin_ctz(mask);
  }
#endif
  while (i < n && !kNeedsEscape[data[i]]) ++i;
  return i;
}

void append_valid(std::string& out, std::string_view text) {
  size_t run_start = 0;
  for (size_t i = next_escape(text, 0); i < text.size(); i = next_escape(text, run_start)) {
    out.append(text.data() + run_start, i - run_start);
    append_escape(out, static_cast<unsigned char>(text[i]));
    run_start = i + 1;
  }
  out.append(text.data() + run_start, text.size() - run_start);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  if (encoding::is_valid_utf8(text)) {
    append_valid(out, text);
  } else {
    append_valid(out, encoding::decode_utf8(text).text);
  }
  out += '"';
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

}  // namespace quillmere::app
