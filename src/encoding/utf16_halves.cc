/*
 * Measuring settles where each run's UTF-8 begins before a byte is written, so two threads can
 * write without waiting for each other. measure_halves cuts the units and adds up the lengths;
 * write_halves_at takes that result and starts the second run where the first will end.
 */
#include "encoding/utf16_halves.h"

#include <algorithm>
#include <thread>

#include "encoding/utf16_to_utf8.h"

namespace quillmere::encoding {
namespace {

bool is_high_surrogate(uint16_t unit) { return (unit & 0xFC00) == 0xD800; }

// Runs `first` on a thread of its own while `second` runs here.
template <typename First, typename Second>
void both(First first, Second second) {
  std::thread thread(first);
  second();
  // `first` stores its result through references into the caller's frame, so it must have ended
  // before the caller reads them or returns.
  thread.join();
}

}  // namespace

std::optional<Utf16Halves> measure_halves(std::span<const uint16_t> units) {
  Utf16Halves text;
  if (units.size() < kUnitsForTwoThreads) {
    text.runs = {Utf16Run{units}};
  } else {
    size_t middle = units.size() / 2;
    // A cut inside a pair would leave an unpaired surrogate in both halves, and utf8_length would
    // refuse well-formed text.
    if (is_high_surrogate(units[middle - 1])) ++middle;
    text.runs = {Utf16Run{units.first(middle)}, Utf16Run{units.subspan(middle)}};
  }
  std::vector<std::optional<size_t>> lengths(text.runs.size());
  auto measure = [&](size_t index) { lengths[index] = utf8_length(text.runs[index].units); };
  if (text.runs.size() == 1) measure(0);
  else both([&] { measure(0); }, [&] { measure(1); });
  for (size_t index = 0; index < text.runs.size(); ++index) {
    if (!lengths[index]) return std::nullopt;
    text.runs[index].utf8_length = *lengths[index];
    text.utf8_length += *lengths[index];
  }
  return text;
}

bool write_utf8_at(std::span<const uint16_t> units, size_t at, const Utf8Sink& sink) {
  constexpr size_t kUnitsPerPiece = 16 * 1024;
  // A piece may take one more unit to keep a pair whole; none takes more
  // than three bytes a unit.
  std::vector<char> buffer((kUnitsPerPiece + 1) * 3);
  for (size_t from = 0; from < units.size();) {
    size_t end = std::min(units.size(), from + kUnitsPerPiece);
    if (end < units.size() && is_high_surrogate(units[end - 1])) ++end;
    char* written = write_utf8(units.subspan(from, end - from), buffer.data());
    size_t bytes = static_cast<size_t>(written - buffer.data());
    if (!sink(at, std::string_view(buffer.data(), bytes))) return false;
    at += bytes;
    from = end;
  }
  return true;
}

bool write_halves_at(const Utf16Halves& text, size_t at, const Utf8Sink& sink) {
  if (text.runs.size() == 1) return write_utf8_at(text.runs[0].units, at, sink);
  bool first = false;
  bool second = false;
  // With `at` 100 and a first half of 10 bytes, the second starts at 110. A refusal in one half
  // does not stop the other, so bytes may have reached the sink even when the result is false.
  both([&] { first = write_utf8_at(text.runs[0].units, at, sink); },
       [&] { second = write_utf8_at(text.runs[1].units, at + text.runs[0].utf8_length, sink); });
  return first && second;
}

}  // namespace quillmere::encoding
