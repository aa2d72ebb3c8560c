// Prints MB/s (input bytes per second) for UTF-8 validation, GBK decoding and
// UTF-16 decoding, ours beside ICU's converters, best of a few runs. Every
// converting run, ours or ICU's, writes into a newly allocated buffer, as
// opening a file does (ICU's is not even zeroed).
//
//   encoding_bench [MEGABYTES]      (default 100)
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoding/utf8.h"
#include "encoding/whatwg.h"

namespace {

using quillmere::encoding::Encoding;

// A write to a volatile object may not be optimised away, so the value each run returns has to be
// produced.
volatile size_t sink;  // keeps results alive

// Each run returns a size taken from its result. Buffers local to the run are freed before it
// returns, so the time covers allocating, converting and freeing.
double best_seconds(const std::function<size_t()>& run, int repeats = 3) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    sink = run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Both rates divide the same input size, so the ratio is the baseline's time over ours and above 1
// means ours is faster. For 100 MB, 0.05 s against 0.2 s gives 2000 and 500 MB/s, ratio 4.00.
void report(const char* what, size_t bytes, const std::function<size_t()>& ours,
            const char* baseline_name, const std::function<size_t()>& baseline) {
  const double mb = static_cast<double>(bytes) / 1e6;
  const double ours_rate = mb / best_seconds(ours);
  const double base_rate = mb / best_seconds(baseline);
  std::printf("%-34s ours %9.0f MB/s   %-26s %9.0f MB/s   ratio %5.2f\n", what, ours_rate,
              baseline_name, base_rate, ours_rate / base_rate);
  // Shows each row as soon as it is measured, even when the output goes to a pipe.
  std::fflush(stdout);
}

// Common Chinese characters (GB2312 level 1) as UTF-8, with some ASCII.
std::string chinese_utf8(size_t size, std::mt19937& random) {
  std::string text;
  text.reserve(size + 8);
  // Both ends are included, and every code point in this range takes exactly three bytes in UTF-8,
  // which the fixed three-byte form below relies on.
  std::uniform_int_distribution<int> pick(0x4E00, 0x9FA5);
  while (text.size() < size) {
    if (random() % 20 == 0) {
      text += "ab, ";
      continue;
    }
    const int cp = pick(random);
    // U+4E2D, for example, splits into 4, 0x38 and 0x2D and becomes E4 B8 AD.
    text += static_cast<char>(0xE0 | (cp >> 12));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
  while (text.size() > size) text.pop_back();
  while (!quillmere::encoding::is_valid_utf8(text)) text.pop_back();
  // Cutting to the size may have split the last character, and the loop above then removed its
  // remaining bytes. The text can be up to two bytes short, so callers must use its own size().
  return text;
}

// GB2312 level-1 pairs (B0A1..D7F9) with some ASCII, as GBK bytes.
std::string chinese_gbk(size_t size, std::mt19937& random) {
  std::string bytes;
  bytes.reserve(size + 8);
  // Both branches add two bytes, so the result never passes the size and an odd size ends one byte
  // short.
  while (bytes.size() + 2 <= size) {
    if (random() % 20 == 0) {
      bytes += "ab";
      continue;
    }
    // The lead byte falls in B0 to D7 and the trail byte in A1 to FE. Separate statements fix the
    // order of the two draws, so a seed keeps giving the same text.
    bytes += static_cast<char>(0xB0 + random() % 40);
    bytes += static_cast<char>(0xA1 + random() % 94);
  }
  return bytes;
}

std::u16string to_utf16(const std::string& utf8) {
  // UTF-16 never needs more units than UTF-8 has bytes: one for one to three bytes, two for four.
  // The extra unit leaves room for a terminator, and the resize below cuts to the real length, 2
  // units for the 6 bytes of 中文.
  std::u16string units(utf8.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length,
                utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  units.resize(static_cast<size_t>(length));
  return units;
}

// ICU's own macro, the plain way to validate UTF-8 with ICU.
size_t icu_u8_next_valid(const std::string& bytes) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const int64_t length = static_cast<int64_t>(bytes.size());
  int64_t i = 0;
  while (i < length) {
    UChar32 c;
    // The macro moves i past one character and sets c negative where the bytes are ill-formed.
    U8_NEXT(s, i, length, c);
    if (c < 0) return 0;
  }
  return 1;
}

// ICU converting UTF-8 to UTF-16, which validates as it goes.
size_t icu_from_utf8(const std::string& bytes) {
  // new without parentheses leaves the array uninitialised, where std::make_unique would zero it
  // and add that time to ICU's side.
  std::unique_ptr<UChar[]> out(new UChar[bytes.size() + 1]);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.get(), static_cast<int32_t>(bytes.size() + 1), &length, bytes.data(),
                static_cast<int32_t>(bytes.size()), &status);
  return U_SUCCESS(status) ? static_cast<size_t>(length) : 0;
}

// The target encoding comes first, as in ucnv_convert itself.
size_t icu_convert(const char* to, const char* from, const std::string& bytes) {
  // Twice the input is ample for the GBK text used here: two bytes become at most three, and ASCII
  // stays one.
  const size_t capacity = bytes.size() * 2 + 16;
  std::unique_ptr<char[]> out(new char[capacity]);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_convert(to, from, out.get(), static_cast<int32_t>(capacity),
                                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "ucnv_convert %s->%s: %s\n", from, to, u_errorName(status));
    // Stopping here keeps a failed conversion from being printed as a speed.
    std::exit(1);
  }
  return static_cast<size_t>(length);
}

// The caller opens the converter once and lends it to every run, so opening it is not timed. GBK
// gives at most one unit per byte, plus one for the terminator.
size_t icu_to_uchars(UConverter* converter, const std::string& bytes) {
  std::unique_ptr<UChar[]> out(new UChar[bytes.size() + 1]);
  UErrorCode status = U_ZERO_ERROR;
  return static_cast<size_t>(ucnv_toUChars(converter, out.get(), static_cast<int32_t>(bytes.size() + 1),
                                           bytes.data(), static_cast<int32_t>(bytes.size()), &status));
}

}  // namespace

int main(int argc, char** argv) {
  // Keep freed memory in the heap: otherwise every run of either side pays
  // for mapping and faulting in fresh pages, which on a busy virtual machine
  // costs more than the decoding being measured. Pass --fresh-pages to keep
  // the default.
  const bool fresh_pages = argc > 1 && std::string(argv[argc - 1]) == "--fresh-pages";
  // Dropping the flag keeps it from being read as the size: alone it leaves argc at 1 and the
  // default of 100, and after "50" it leaves 50. It must be the last argument.
  if (fresh_pages) --argc;
  if (!fresh_pages) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
  }
  // ICU takes lengths as int32_t and icu_convert doubles the input for its buffer, so the size has
  // to stay below about 1073 MB.
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const size_t size = megabytes * 1000 * 1000;
  // One generator with a fixed seed feeds all the random inputs in turn, so adding or reordering a
  // block changes the data of those after it.
  std::mt19937 random(7);

  std::printf("input %zu MB; MB/s = input bytes per second, best of 3%s\n", megabytes,
              fresh_pages ? "; fresh pages for every output" : "");
  {
    const std::string ascii(size, 'a');
    report("UTF-8 validation, ASCII", size, [&] { return size_t{quillmere::encoding::is_valid_utf8(ascii)}; },
           "ICU U8_NEXT loop", [&] { return icu_u8_next_valid(ascii); });
    // Ours is timed afresh for each baseline, so two rows with the same name can show slightly
    // different figures for it.
    report("UTF-8 validation, ASCII", size, [&] { return size_t{quillmere::encoding::is_valid_utf8(ascii)}; },
           "ICU u_strFromUTF8", [&] { return icu_from_utf8(ascii); });
  }
  {
    const std::string chinese = chinese_utf8(size, random);
    report("UTF-8 validation, Chinese", chinese.size(),
           [&] { return size_t{quillmere::encoding::is_valid_utf8(chinese)}; }, "ICU U8_NEXT loop",
           [&] { return icu_u8_next_valid(chinese); });
    report("UTF-8 validation, Chinese", chinese.size(),
           [&] { return size_t{quillmere::encoding::is_valid_utf8(chinese)}; }, "ICU u_strFromUTF8",
           [&] { return icu_from_utf8(chinese); });
  }
  {
    const std::string gbk = chinese_gbk(size, random);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("GBK", &status);
    report("GBK -> UTF-8", gbk.size(), [&] { return quillmere::encoding::decode(Encoding::kGbk, gbk).text.size(); },
           "ICU ucnv_convert to UTF-8", [&] { return icu_convert("UTF-8", "GBK", gbk); });
    // Ours still produces UTF-8 here while ICU stops at UTF-16, so the two sides do not write the
    // same output.
    report("GBK -> UTF-8", gbk.size(), [&] { return quillmere::encoding::decode(Encoding::kGbk, gbk).text.size(); },
           "ICU ucnv_toUChars (UTF-16)", [&] { return icu_to_uchars(converter, gbk); });
    ucnv_close(converter);
  }
  {
    // The two inputs differ in length. At 100 MB, 75 million bytes of UTF-8 become roughly 28
    // million units, about 57 MB, while the ASCII text has 50 million units, 100 MB. Each row
    // therefore passes its own bytes.size().
    const std::u16string chinese = to_utf16(chinese_utf8(size / 2 * 3 / 2, random));
    const std::u16string ascii = to_utf16(std::string(size / 2, 'a'));
    for (const auto* units : {&chinese, &ascii}) {
      // Copies the units' memory as it stands, which is UTF-16LE only on a little-endian machine.
      const std::string bytes(reinterpret_cast<const char*>(units->data()), units->size() * 2);
      const char* what = units == &chinese ? "UTF-16LE -> UTF-8, Chinese" : "UTF-16LE -> UTF-8, ASCII";
      report(what, bytes.size(), [&] { return quillmere::encoding::decode(Encoding::kUtf16Le, bytes).text.size(); },
             "ICU u_strToUTF8", [&] {
               // A unit becomes at most three UTF-8 bytes, and a surrogate pair takes four for its
               // two units, so three per unit always suffices.
               const size_t capacity = bytes.size() / 2 * 3 + 16;
               std::unique_ptr<char[]> utf8(new char[capacity]);
               int32_t length = 0;
               UErrorCode status = U_ZERO_ERROR;
               u_strToUTF8(utf8.get(), static_cast<int32_t>(capacity), &length,
                           reinterpret_cast<const UChar*>(units->data()), static_cast<int32_t>(units->size()),
                           &status);
               return static_cast<size_t>(length);
             });
    }
  }
  return 0;
}
