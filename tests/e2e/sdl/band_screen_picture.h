#pragma once
// What a window shows of the scenes' band screen (tests/scripts/include/band_screen.s: four
// bands of 30 rows, 160 × 120), enlarged in square blocks with black bars around it, and
// optionally a video area of one colour over it.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/display.h"
#include "tests/e2e/sdl/x11_session.h"

namespace kobu::testing {

struct ColourArea {
  platform::PixelRect area;  // in the game screen's pixels
  std::uint32_t colour;
};

// The screen enlarged `factor` times at (x, y) of a width × height window.
inline ScreenPicture band_screen_shown(int width, int height, int x, int y, int factor,
                                       std::optional<ColourArea> over = std::nullopt) {
  constexpr std::uint32_t kBands[4] = {0x203060, 0x605030, 0x306020, 0x803080};
  ScreenPicture picture{width, height, {}};
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const int gx = (px - x) / factor, gy = (py - y) / factor;
      std::uint32_t colour = 0;
      if (px >= x && gx < 160 && py >= y && gy < 120) {
        colour = kBands[gy / 30];
        const platform::PixelRect* a = over ? &over->area : nullptr;
        if (a && gx >= a->x && gx < a->x + a->width && gy >= a->y && gy < a->y + a->height) colour = over->colour;
      }
      picture.pixels.push_back(0xFF000000u | colour);
    }
  }
  return picture;
}

// Where a shown picture first differs from the one expected, for a failure's message.
inline std::string first_difference(const ScreenPicture& shown, const ScreenPicture& expected) {
  if (shown.width != expected.width || shown.height != expected.height)
    return "shown " + std::to_string(shown.width) + "x" + std::to_string(shown.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  for (std::size_t i = 0; i < shown.pixels.size() && i < expected.pixels.size(); ++i) {
    if (shown.pixels[i] == expected.pixels[i]) continue;
    char text[96];
    std::snprintf(text, sizeof text, "at %d,%d shown %08X, expected %08X", static_cast<int>(i % shown.width),
                  static_cast<int>(i / shown.width), shown.pixels[i], expected.pixels[i]);
    return text;
  }
  return "the same";
}

}  // namespace kobu::testing
