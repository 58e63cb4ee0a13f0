// Writes the demo game's movie, a shooting star crossing the night sky over the hills, as the
// AVI file given on the command line: 160 × 120 pictures at 8 a second for three seconds,
// with the star's shimmer as its sound.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "examples/demo/demo_music.h"
#include "platform/movie/movie_writer.h"

namespace {

constexpr int kWidth = 160, kHeight = 120, kPerSecond = 8, kPictures = 24;

std::uint32_t pixel(double r, double g, double b) {
  const auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// Stars at fixed places: a few bright ones from a small integer hash.
double star_light(int x, int y) {
  std::uint32_t v = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  v ^= v >> 13;
  v *= 0x5BD1E995;
  v ^= v >> 15;
  return v % 211 == 0 ? 120 + v % 120 : 0;
}

std::vector<std::uint32_t> picture(int index) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kWidth) * kHeight);
  // The star's head runs from the upper right to the lower left between pictures 3 and 19.
  const double t = std::clamp((index - 3) / 16.0, 0.0, 1.0);
  const double hx = 150 - 130 * t, hy = 10 + 58 * t;
  const double dx = 130.0 / std::hypot(130.0, 58.0), dy = -58.0 / std::hypot(130.0, 58.0);  // towards the tail
  const bool flying = index >= 3 && index <= 19;
  const double after = std::max(0, index - 19) / 4.0;  // the flash where it ends fades away
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double k = y / 119.0;
      double r = 10 + 30 * k, g = 12 + 16 * k, b = 40 + 46 * k;
      const double s = star_light(x, y) * (0.8 + 0.2 * std::sin(index * 0.9 + x));
      r += s, g += s, b += s * 0.9;
      if (flying) {
        // Along the tail (u ≥ 0 behind the head), brightness falls with u and the distance across.
        const double u = (x - hx) * dx + (y - hy) * dy, v = std::abs((x - hx) * -dy + (y - hy) * dx);
        if (u >= -2 && u <= 48) {
          const double glow = std::exp(-v * v / 2.0) * (u < 0 ? 1 : 1 - u / 48);
          r += 255 * glow, g += 245 * glow, b += 200 * glow;
        }
      }
      if (after > 0 && after < 1) {
        const double d = std::hypot(x - 20, y - 68);
        const double flash = (1 - after) * std::exp(-d * d / 60.0);
        r += 255 * flash, g += 240 * flash, b += 180 * flash;
      }
      // Two dark hills in front.
      const double ridge1 = 96 + 8 * std::sin(x * 0.035 + 0.4), ridge2 = 106 + 6 * std::sin(x * 0.05 + 2.2);
      if (y >= ridge1) r = 20, g = 28, b = 52;
      if (y >= ridge2) r = 14, g = 20, b = 38;
      out[static_cast<std::size_t>(y) * kWidth + x] = pixel(r, g, b);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_movie OUT.avi\n");
    return 2;
  }
  kobu::platform::TestMovie movie;
  movie.width = kWidth;
  movie.height = kHeight;
  movie.frames_per_second = kPerSecond;
  for (int i = 0; i < kPictures; ++i) movie.pictures.push_back(picture(i));
  movie.sample_rate = 11025;
  movie.samples = kobu::demo::star_sound(movie.sample_rate, static_cast<double>(kPictures) / kPerSecond);
  if (!kobu::platform::write_test_movie(argv[1], movie)) {
    std::fprintf(stderr, "make_demo_movie: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
