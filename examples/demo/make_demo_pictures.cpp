// Draws the demo game's pictures (all of them made here, from arithmetic) and writes them
// as bitmaps into the folder given on the command line:
//   title.bmp   640×480  day landscape          (24-bit, later encoded as FE)
//   night.bmp   640×480  night landscape        (24-bit, later encoded as FD)
//   orb.bmp      48×48   glowing orb with alpha (32-bit, later encoded as FE with alpha)
//   banner.bmp  320×64   "START" panel          (32-bit with alpha, FE with alpha)
//   wipe.bmp    640×480  transition mask        (8-bit grey, kept as a bitmap)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Picture {
  int width, height;
  std::vector<std::uint32_t> argb;  // rows top-down
  std::uint32_t& at(int x, int y) { return argb[static_cast<std::size_t>(y) * width + x]; }
};

Picture blank(int w, int h, std::uint32_t colour = 0) {
  return {w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, colour)};
}

std::uint32_t rgb(double r, double g, double b, double a = 255) {
  const auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A Windows bitmap: bottom row first, rows padded to four bytes. 8-bit pictures carry a
// grey palette and take the low byte of each pixel.
bool write_bmp(const std::string& path, const Picture& p, int bits) {
  const int row_bytes = ((p.width * bits / 8) + 3) & ~3;
  const int palette_bytes = bits == 8 ? 1024 : 0;
  const std::uint32_t offset = 54 + palette_bytes;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put_le(out, offset + static_cast<std::uint32_t>(row_bytes * p.height), 4);
  put_le(out, 0, 4);
  put_le(out, offset, 4);
  put_le(out, 40, 4);
  put_le(out, static_cast<std::uint32_t>(p.width), 4);
  put_le(out, static_cast<std::uint32_t>(p.height), 4);
  put_le(out, 1, 2);
  put_le(out, static_cast<std::uint32_t>(bits), 2);
  put_le(out, 0, 4);
  put_le(out, static_cast<std::uint32_t>(row_bytes * p.height), 4);
  put_le(out, 2835, 4);
  put_le(out, 2835, 4);
  put_le(out, bits == 8 ? 256 : 0, 4);
  put_le(out, 0, 4);
  if (bits == 8)
    for (std::uint32_t i = 0; i < 256; ++i) put_le(out, i << 16 | i << 8 | i, 4);
  for (int y = p.height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t v = p.argb[static_cast<std::size_t>(y) * p.width + x];
      put_le(out, v, bits / 8);
    }
    while (out.size() - start < static_cast<std::size_t>(row_bytes)) out.push_back(0);
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

// Deterministic noise for stars and grass: a 32-bit integer hash.
std::uint32_t hash(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352D;
  v ^= v >> 15;
  v *= 0x846CA68B;
  v ^= v >> 16;
  return v;
}

double hill(double x, double base, double a1, double f1, double a2, double f2, double phase) {
  return base + a1 * std::sin(x * f1 + phase) + a2 * std::sin(x * f2 + 2.1 * phase);
}

Picture landscape(bool night) {
  Picture p = blank(640, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const double t = std::min(1.0, y / 330.0);
      double r, g, b;
      if (night) {
        r = mix(8, 48, t), g = mix(10, 26, t), b = mix(38, 86, t);
        const std::uint32_t h = hash(static_cast<std::uint32_t>(y * 640 + x));
        if (y < 300 && h % 997 == 0) r = g = b = 200 + h % 56;
      } else {
        r = mix(52, 250, t * t), g = mix(110, 196, t), b = mix(214, 150, t);
      }
      // The sun or the moon, with a soft rim.
      const double cx = night ? 150 : 480, cy = night ? 110 : 150, radius = night ? 34 : 52;
      const double d = std::hypot(x - cx, y - cy);
      if (d < radius + 1.5) {
        const double k = std::clamp(radius + 1.5 - d, 0.0, 1.0);
        r = mix(r, night ? 236 : 255, k), g = mix(g, night ? 234 : 236, k), b = mix(b, night ? 210 : 120, k);
      } else if (!night && d < radius * 2.2) {
        const double glow = (1 - (d - radius) / (radius * 1.2)) * 0.35;
        r = mix(r, 255, glow), g = mix(g, 230, glow), b = mix(b, 160, glow);
      }
      // Three ranges of hills, the nearest drawn last.
      const double ridges[3] = {hill(x, 300, 22, 0.011, 9, 0.037, 0.3), hill(x, 350, 28, 0.008, 12, 0.029, 1.7),
                                hill(x, 405, 18, 0.014, 7, 0.051, 4.2)};
      for (int k = 0; k < 3; ++k) {
        if (y < ridges[k]) continue;
        const double shade = 1.0 - 0.28 * (2 - k) + 0.06 * std::sin((x + 3 * y) * 0.05 + k);
        const std::uint32_t grain = hash(static_cast<std::uint32_t>(x * 7919 + y * 104729 + k)) % 9;
        if (night) {
          r = (18 + 10 * k) * shade + grain, g = (24 + 14 * k) * shade + grain, b = (44 + 12 * k) * shade + grain;
        } else {
          r = (60 + 22 * k) * shade + grain, g = (120 + 30 * k) * shade + grain, b = (52 + 8 * k) * shade + grain;
        }
      }
      p.at(x, y) = rgb(r, g, b);
    }
  }
  return p;
}

Picture orb() {
  Picture p = blank(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const double d = std::hypot(x - 23.5, y - 23.5) / 24.0;
      const double a = d >= 1 ? 0 : std::pow(1 - d, 1.6);
      p.at(x, y) = rgb(255, mix(255, 190, d), mix(230, 90, d), 255 * a);
    }
  return p;
}

// Five-by-seven letters, one row per string, '#' set.
const char* const kLetters[5][7] = {
    {" ### ", "#   #", "#    ", " ### ", "    #", "#   #", " ### "},  // S
    {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "},  // T
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // A
    {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},  // R
    {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "},  // T
};

Picture banner() {
  Picture p = blank(320, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 320; ++x) {
      // A rounded panel, half transparent, with a lighter rim.
      const double dx = std::max({0.0, 16.0 - x, x - 303.0}), dy = std::max({0.0, 16.0 - y, y - 47.0});
      const double d = std::hypot(dx, dy);
      if (d > 16) continue;
      const bool rim = d > 13.5;
      p.at(x, y) = rim ? rgb(240, 240, 255, 230) : rgb(20, 24, 60, 170);
    }
  // A play arrow, then the word in letters five pixels to a dot.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x <= y / 2 && x < 16; ++x) {
      p.at(40 + x, 17 + y / 2) = rgb(255, 220, 90);
      p.at(40 + x, 47 - y / 2) = rgb(255, 220, 90);
    }
  for (int letter = 0; letter < 5; ++letter)
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (kLetters[letter][row][col] == '#')
          for (int v = 0; v < 5; ++v)
            for (int u = 0; u < 5; ++u) p.at(90 + letter * 32 + col * 5 + u, 15 + row * 5 + v) = rgb(255, 255, 255);
  return p;
}

// The wipe: a diagonal sweep broken by a ripple, 255 at the top left down to 0 at the
// bottom right. The mask blend shows the incoming picture first where the mask is high.
Picture wipe() {
  Picture p = blank(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const double t = (x + y) / 1118.0 + 0.03 * std::sin(x * 2 * kPi / 80) * std::cos(y * 2 * kPi / 60);
      p.at(x, y) = static_cast<std::uint32_t>(255 - std::clamp(std::lround(t * 255), 0L, 255L));
    }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_pictures OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = write_bmp(dir + "/title.bmp", landscape(false), 24) &&
                  write_bmp(dir + "/night.bmp", landscape(true), 24) && write_bmp(dir + "/orb.bmp", orb(), 32) &&
                  write_bmp(dir + "/banner.bmp", banner(), 32) && write_bmp(dir + "/wipe.bmp", wipe(), 8);
  if (!ok) std::fprintf(stderr, "make_demo_pictures: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
