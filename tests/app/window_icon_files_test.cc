// The window icon drawn in code and the icon files drawn by
// icons/make_icons.py are one design: icons/icon.png holds the same pixels,
// and the launcher icon rendered from icons/quillmere.svg at 16 x 16 matches
// them within the renderer's rounding. ImageMagick reads the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/window_icon.h"

namespace quillmere::app {
namespace {

// The file's pixels as 8-bit RGBA, not premultiplied; empty when unreadable.
std::string rgba_pixels(const std::string& png) {
  std::string command = "convert '" + png + "' -depth 8 rgba:- 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string bytes;
  char buffer[4096];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.append(buffer, read);
  return pclose(pipe) == 0 ? bytes : std::string();
}

// The largest difference of one channel between `file` and the window icon.
int largest_difference(const std::string& file) {
  std::string pixels = rgba_pixels(file);
  IconPixels icon = default_window_icon();
  if (pixels.size() != icon.size()) return 256;
  int largest = 0;
  for (size_t i = 0; i < icon.size(); ++i) {
    largest = std::max(largest, std::abs(int(std::uint8_t(pixels[i])) - int(icon[i])));
  }
  return largest;
}

TEST(WindowIconFiles, IconPngHoldsTheWindowIcon) {
  EXPECT_EQ(largest_difference(QUILLMERE_SOURCE_DIR "/icons/icon.png"), 0);
}

TEST(WindowIconFiles, SmallestLauncherIconMatchesIt) {
  std::string rendered = QUILLMERE_ICON_DIR "/16.png";
  if (rgba_pixels(rendered).empty()) GTEST_SKIP() << "no rendered launcher icons in " << rendered;
  EXPECT_LE(largest_difference(rendered), 2);
}

}  // namespace
}  // namespace quillmere::app
