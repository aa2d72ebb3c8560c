// The default window icon: 16 × 16 RGBA pixels, drawn in code.
#pragma once

#include <array>
#include <cstdint>

namespace quillmere::app {

inline constexpr int kIconSize = 16;

// Row-major RGBA, 4 bytes a pixel, not premultiplied.
using IconPixels = std::array<std::uint8_t, kIconSize * kIconSize * 4>;

// A blue square (0x14, 0x56, 0xA0, opaque) with a light, partly transparent
// frame and a white glyph, a "Q", in the middle. icons/make_icons.py draws
// the same pixels into the icon files.
IconPixels default_window_icon();

}  // namespace quillmere::app
