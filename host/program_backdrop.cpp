#include "host/program_backdrop.h"

#include <cstdint>

namespace kobu::host {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// 0..255 steps between two channel values.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int t) {
  return (a * static_cast<std::uint32_t>(255 - t) + b * static_cast<std::uint32_t>(t)) / 255;
}

}  // namespace

// A quiet stage: a deep blue that lightens towards a horizon two thirds down, a darker floor
// below it with a thin bright edge, and a faint curtain fold every 40 columns. Integer
// arithmetic only, so it is the same picture everywhere.
platform::ProgramPicture program_backdrop() {
  platform::ProgramPicture p;
  p.resource = kBackdropPicture;
  p.width = kWidth;
  p.height = kHeight;
  p.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
  constexpr int kHorizon = kHeight * 2 / 3;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t r, g, b;
      if (y < kHorizon) {
        const int t = y * 255 / kHorizon;
        r = blend(0x08, 0x30, t);
        g = blend(0x0C, 0x38, t);
        b = blend(0x28, 0x70, t);
        // The folds: a little darker at each column multiple of 40.
        const int fold = x % 40;
        if (fold < 3) {
          r = r * 3 / 4;
          g = g * 3 / 4;
          b = b * 3 / 4;
        }
      } else if (y < kHorizon + 2) {
        r = 0xB0, g = 0x90, b = 0x50;
      } else {
        const int t = (y - kHorizon) * 255 / (kHeight - kHorizon);
        r = blend(0x30, 0x10, t);
        g = blend(0x22, 0x0A, t);
        b = blend(0x18, 0x06, t);
      }
      p.pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return p;
}

}  // namespace kobu::host
