// quillmere-e2e-native open|save|image FILE [REPEATS]: times the native
// side of Open (path test, read, decode), of Save (temporary file, flush,
// rename) or of an image's data URL (read, Base64) on FILE alone, without a
// dialog or a window, and prints one JSON line with the median and the
// fastest run in milliseconds.
//
// The whole-path benchmark runs this beside the window to split a measured
// Open or Save into its parts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "documents/commands.h"
#include "support/stand_ins.h"

namespace {

using quillmere::testing_support::ChosenFile;

double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quillmere-e2e-native open|save|image FILE [REPEATS]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string path = argv[2];
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  ChosenFile dialogs(path);

  // Save writes back what Open read, so both work on the same text.
  std::string text;
  if (mode != "image") {
    auto opened = quillmere::documents::open_document(dialogs);
    if (!opened.has_value() || !opened.value().has_value()) {
      std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(),
                   opened.has_value() ? "cancelled" : opened.error().c_str());
      return 1;
    }
    text = opened.value()->text;
  }

  std::vector<double> runs;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    bool ok;
    std::string error;
    if (mode == "open") {
      auto result = quillmere::documents::open_document(dialogs);
      ok = result.has_value() && result.value().has_value();
      if (!result.has_value()) error = result.error();
    } else if (mode == "save") {
      auto result = quillmere::documents::save_document(dialogs, path, text);
      ok = result.has_value() && result.value().has_value();
      if (!result.has_value()) error = result.error();
    } else if (mode == "image") {
      auto result = quillmere::documents::read_image_data(path);
      ok = result.has_value();
      if (!result.has_value()) error = result.error();
    } else {
      std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
      return 2;
    }
    runs.push_back(milliseconds_since(start));
    if (!ok) {
      std::fprintf(stderr, "%s failed: %s\n", mode.c_str(), error.c_str());
      return 1;
    }
  }
  std::sort(runs.begin(), runs.end());
  std::printf("{\"mode\":\"%s\",\"median_ms\":%.3f,\"fastest_ms\":%.3f,\"runs\":%zu}\n", mode.c_str(),
              runs[runs.size() / 2], runs.front(), runs.size());
  return 0;
}
