/*
 * Paints the icon one pixel at a time, testing for the frame first, then the glyph, and otherwise
 * using the background colour.
 */
#include "app/window_icon.h"

namespace quillmere::app {

namespace {

// The glyph, 8 × 8, placed at (4, 4). Keep in step with icons/make_icons.py.
constexpr const char* kGlyph[8] = {
    "..####..",
    ".#....#.",
    "#......#",
    "#......#",
    "#...#..#",
    "#....#.#",
    ".#....#.",
    "..####.#",
};

}  // namespace

IconPixels default_window_icon() {
  IconPixels pixels{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // The first of the pixel's four bytes: x = 5, y = 2 gives (2 * 16 + 5) * 4 = 148.
      std::uint8_t* p = &pixels[(y * kIconSize + x) * 4];
      bool frame = x == 0 || y == 0 || x == kIconSize - 1 || y == kIconSize - 1;
      // The range tests must precede the lookup, as they keep both glyph indices within 0 to 7.
      // Pixel (8, 8) reads kGlyph[4][4], a '#', and turns white.
      bool glyph = x >= 4 && x < 12 && y >= 4 && y < 12 && kGlyph[y - 4][x - 4] == '#';
      if (frame) {
        p[0] = 0xE8, p[1] = 0xF0, p[2] = 0xFA, p[3] = 0xA0;
      } else if (glyph) {
        p[0] = 0xFF, p[1] = 0xFF, p[2] = 0xFF, p[3] = 0xFF;
      } else {
        p[0] = 0x14, p[1] = 0x56, p[2] = 0xA0, p[3] = 0xFF;
      }
    }
  }
  return pixels;
}

}  // namespace quillmere::app
