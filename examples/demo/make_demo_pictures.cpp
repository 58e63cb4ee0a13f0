// Draws the demo game's pictures (all of them made here, from arithmetic) and writes them
// as bitmaps into the folder given on the command line:
//   title.bmp   640×480  day landscape          (24-bit, later encoded as FE)
//   night.bmp   640×480  night landscape        (24-bit, later encoded as FD)
//   orb.bmp      48×48   glowing orb with alpha (32-bit, later encoded as FE with alpha)
//   banner.bmp  320×64   "START" panel          (32-bit with alpha, FE with alpha)
//   wipe.bmp    640×480  transition mask        (8-bit grey, kept as a bitmap)
//   girl.bmp    140×250  the girl on the hill   (32-bit with alpha, FE with alpha)
//   window.bmp  600×120  the text window        (32-bit with alpha, FE with alpha)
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

// Shapes drawn with 4×4 samples a pixel, each sample taking the colour of the last shape
// over it, so that every edge of the figure is smooth and its outline is soft alpha.
struct Shape {
  std::uint32_t colour;
  bool (*inside)(double x, double y, const double* p);
  double p[6];
};

bool in_ellipse(double x, double y, const double* p) {
  const double dx = (x - p[0]) / p[2], dy = (y - p[1]) / p[3];
  return dx * dx + dy * dy <= 1;
}

// A stroke of width p[4] from (p[0], p[1]) to (p[2], p[3]), with round ends.
bool in_capsule(double x, double y, const double* p) {
  const double vx = p[2] - p[0], vy = p[3] - p[1];
  const double t = std::clamp(((x - p[0]) * vx + (y - p[1]) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(x - p[0] - t * vx, y - p[1] - t * vy) <= p[4] / 2;
}

// A trapezoid: top edge at y = p[1] from p[0] − p[2] to p[0] + p[2], bottom edge at y = p[3]
// half as wide as p[4].
bool in_trapezoid(double x, double y, const double* p) {
  if (y < p[1] || y > p[3]) return false;
  const double half = mix(p[2], p[4], (y - p[1]) / (p[3] - p[1]));
  return std::abs(x - p[0]) <= half;
}

Picture draw_shapes(int w, int h, const std::vector<Shape>& shapes) {
  Picture p = blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int s = 0; s < 16; ++s) {
        const double sx = x + (s % 4 + 0.5) / 4, sy = y + (s / 4 + 0.5) / 4;
        const Shape* top = nullptr;
        for (const Shape& shape : shapes)
          if (shape.inside(sx, sy, shape.p)) top = &shape;
        if (!top) continue;
        r += top->colour >> 16 & 0xFF, g += top->colour >> 8 & 0xFF, b += top->colour & 0xFF, a += 1;
      }
      if (a > 0) p.at(x, y) = rgb(r / a, g / a, b / a, 255 * a / 16);
    }
  return p;
}

// The girl who watches the stars: long dark hair with a red ribbon, a pale blue dress, her
// hands together in front of her.
Picture girl() {
  constexpr std::uint32_t hair = 0x2A2440, hair_light = 0x463A66, skin = 0xFCE2CC, cheek = 0xF6B8B0;
  constexpr std::uint32_t dress = 0xB8D4F0, dress_dark = 0x7C9CC8, ribbon = 0xD83A56, eye = 0x3A2A50;
  const std::vector<Shape> shapes = {
      {hair, in_ellipse, {70, 92, 47, 78}},       // the hair behind her, to the waist
      {eye, in_capsule, {58, 205, 57, 240, 13}},  // legs in dark stockings
      {eye, in_capsule, {82, 205, 83, 240, 13}},
      {ribbon, in_ellipse, {55, 243, 10, 6}},  // shoes
      {ribbon, in_ellipse, {85, 243, 10, 6}},
      {dress, in_trapezoid, {70, 108, 22, 214, 46}},       // the dress, widening to its hem
      {dress_dark, in_trapezoid, {70, 146, 24, 153, 26}},  // its sash
      {dress_dark, in_trapezoid, {70, 205, 43, 214, 46}},  // its hem
      {skin, in_capsule, {42, 128, 62, 168, 12}},          // arms, bent towards her hands
      {skin, in_capsule, {98, 128, 78, 168, 12}},
      {dress, in_capsule, {48, 114, 40, 138, 17}},  // puffed sleeves
      {dress, in_capsule, {92, 114, 100, 138, 17}},
      {skin, in_ellipse, {70, 172, 12, 9}},       // hands held together
      {skin, in_capsule, {70, 90, 70, 110, 14}},  // neck
      {hair, in_ellipse, {70, 56, 44, 44}},       // the crown of the head
      {skin, in_ellipse, {70, 66, 34, 34}},       // face
      {hair, in_ellipse, {52, 36, 24, 16}},       // fringe
      {hair, in_ellipse, {88, 36, 24, 16}},
      {hair, in_ellipse, {70, 30, 30, 14}},
      {hair_light, in_capsule, {50, 24, 66, 18, 4}},  // a shine on the hair
      {eye, in_ellipse, {56, 68, 5.5, 8}},            // eyes with a highlight
      {eye, in_ellipse, {84, 68, 5.5, 8}},
      {0xFFFFFF, in_ellipse, {57.5, 65, 2, 2.5}},
      {0xFFFFFF, in_ellipse, {85.5, 65, 2, 2.5}},
      {cheek, in_ellipse, {48, 82, 6, 3.5}},  // cheeks
      {cheek, in_ellipse, {92, 82, 6, 3.5}},
      {0xC06070, in_capsule, {66, 86, 74, 86, 2.5}},  // a small smile
      {ribbon, in_ellipse, {96, 24, 11, 8}},          // the ribbon's two loops and knot
      {ribbon, in_ellipse, {116, 20, 11, 8}},
      {0xA82840, in_ellipse, {106, 22, 5, 5}},
  };
  return draw_shapes(140, 250, shapes);
}

// The text window: a rounded panel of deep blue, clearer towards its top, with a fine light
// rim and an inner line.
Picture text_window() {
  Picture p = blank(600, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 600; ++x) {
      const double dx = std::max({0.0, 14.0 - x, x - 585.0}), dy = std::max({0.0, 14.0 - y, y - 105.0});
      const double d = std::hypot(dx, dy);
      if (d > 14.5) continue;
      const double edge = std::clamp(14.5 - d, 0.0, 1.0);
      const double t = y / 119.0;
      double r = mix(30, 12, t), g = mix(40, 18, t), b = mix(96, 52, t), a = mix(190, 226, t);
      if (d > 12)
        r = 230, g = 236, b = 255, a = 240;  // the rim
      else if (d > 9 && d <= 10)
        r = mix(r, 160, 0.6), g = mix(g, 176, 0.6), b = mix(b, 230, 0.6);
      p.at(x, y) = rgb(r, g, b, a * edge);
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
                  write_bmp(dir + "/banner.bmp", banner(), 32) && write_bmp(dir + "/wipe.bmp", wipe(), 8) &&
                  write_bmp(dir + "/girl.bmp", girl(), 32) && write_bmp(dir + "/window.bmp", text_window(), 32);
  if (!ok) std::fprintf(stderr, "make_demo_pictures: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
