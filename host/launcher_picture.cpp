#include "host/launcher_picture.h"

#include <algorithm>
#include <cmath>

#include "host/launcher.h"

namespace kobu::host {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 96;
constexpr int kFloorTop = 72;
constexpr double kPi = 3.14159265358979323846;

struct Colour {
  double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::uint32_t pack(Colour c) {
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
  return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// How much of a spotlight hanging at `centre` falls on the point: a cone widening towards
// the floor, brightest on its axis, and a pool of light where it meets the floor.
double spotlight(double centre, double x, double y) {
  const double half_width = 6.0 + y * 0.32;
  const double across = std::abs(x - centre) / half_width;
  double light = across < 1.0 ? (1.0 - across * across) * 0.55 : 0.0;
  const double pool_x = (x - centre) / 34.0, pool_y = (y - 84.0) / 9.0;
  const double pool = pool_x * pool_x + pool_y * pool_y;
  if (pool < 1.0) light += (1.0 - pool) * 0.6;
  return light;
}

Colour backdrop(int x, int y) {
  if (y >= kFloorTop) {
    // Floor boards, each row of planks shifted against the one above.
    const int row = (y - kFloorTop) / 6;
    const bool seam = (y - kFloorTop) % 6 == 5 || (x + row * 17) % 40 == 0;
    const Colour wood{92, 58, 34};
    return seam ? mix(wood, Colour{40, 24, 14}, 0.7) : mix(wood, Colour{120, 80, 48}, ((x * 7 + row * 13) % 11) / 30.0);
  }
  return mix(Colour{16, 18, 48}, Colour{58, 28, 72}, static_cast<double>(y) / kFloorTop);
}

}  // namespace

platform::DialogPicture launcher_picture() {
  platform::DialogPicture picture;
  picture.resource = kLauncherPicture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
  const Colour warm{255, 236, 170};
  const Colour curtain{150, 16, 32};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Colour c = backdrop(x, y);
      double light = 0.0;
      for (const double centre : {80.0, 160.0, 240.0}) light += spotlight(centre, x, y);
      c = mix(c, warm, std::min(light, 0.85));
      // The curtains gather towards the bottom; the valance hangs in scallops.
      const double gather = 34.0 - 10.0 * std::sin(kPi * y / (2.0 * kHeight));
      const double edge = std::min<double>(x, kWidth - 1 - x);
      const double valance = 9.0 + 4.0 * std::abs(std::sin(kPi * x / 32.0));
      if (edge < gather || y < valance) {
        const double fold = 0.72 + 0.28 * std::cos(2.0 * kPi * (y < valance ? y / 6.0 : x / 11.0));
        c = {curtain.r * fold, curtain.g * fold, curtain.b * fold};
      }
      picture.pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = pack(c);
    }
  }
  return picture;
}

}  // namespace kobu::host
