// Bitmaps no one here drew: game tiles, other writers' test pictures and hostile files.
// The runtime draws what its rules draw (fixed row offsets, bottom-up rows, 8/16/24/32
// bits) and ignores the rest without reading outside the file or writing outside the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/pixel_stores.h"
#include "screen/image_loader.h"

namespace kobu::screen {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads n bytes, low byte first. Four bytes are taken as signed, so the height of a top-down file
// comes out negative, while two bytes stay unsigned: FF FF gives 65535. The caller must make sure
// that at + n lies within the file.
std::int64_t le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int k = 0; k < n; ++k) v |= std::uint32_t{b[at + k]} << (8 * k);
  return n == 4 ? std::int64_t(std::int32_t(v)) : std::int64_t(v);
}

// What a 32-bit frame filled with `k` and an 8-bit frame filled with `k`'s low byte hold
// after loading the file at (0, 0) with the alpha pair 1, 1, written out pixel by pixel.
std::vector<std::uint32_t> expected(const std::vector<std::uint8_t>& b, std::int32_t fw, std::int32_t fh, int frame_bits,
                                    std::uint32_t k) {
  // An 8-bit frame is compared one byte per pixel, so 0x5A5A5A5A becomes 0x5A.
  const std::uint32_t blank = frame_bits == 32 ? k : (k & 0xFF);
  std::vector<std::uint32_t> out(std::size_t(fw) * fh, blank);
  // The last header field read is the two-byte depth at 0x1C, which ends at byte 30.
  if (b.size() < 30) return out;
  const std::int64_t w = le(b, 0x12, 4), h = le(b, 0x16, 4), bits = le(b, 0x1C, 2);
  // Top-down files have a negative height, so they leave the frame as it was, like unsupported
  // depths.
  if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || w <= 0 || h <= 0) return out;
  const std::int64_t at = bits == 8 ? 1078 : 54;
  // For 8 bits this also proves that the whole palette, bytes 54 to 1077, is present, so the
  // lookups below need no check of their own.
  if (at > std::int64_t(b.size())) return out;
  // Rounds a row up to four bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const std::int64_t stride = ((w * bits + 7) / 8 + 3) / 4 * 4;
  for (std::int64_t y = 0; y < std::min<std::int64_t>(fh, h); ++y) {
    for (std::int64_t x = 0; x < std::min<std::int64_t>(fw, w); ++x) {
      const std::int64_t pos = at + (h - 1 - y) * stride + x * (bits / 8);
      // In a file cut short, only pixels whose bytes run past the end are left out. Rows are
      // stored bottom first, so the top of the picture is what goes missing.
      if (pos + bits / 8 > std::int64_t(b.size())) continue;
      std::uint32_t c;
      if (bits == 8) {
        // Palette entries are four bytes each, stored blue, green, red and an unused byte.
        const std::size_t e = 0x36 + 4 * std::size_t(b[pos]);
        c = 0xFF000000 | (b[e + 2] << 16) | (b[e + 1] << 8) | b[e];
      } else if (bits == 16) {
        const std::uint32_t v = b[pos] | (b[pos + 1] << 8);
        // Each five-bit channel moves to the top of its byte with the low three bits zero, so a
        // full 31 becomes 248, not 255.
        c = 0xFF000000 | (((v >> 10) & 31) << 19) | (((v >> 5) & 31) << 11) | ((v & 31) << 3);
      } else if (bits == 24) {
        c = 0xFF000000 | (b[pos + 2] << 16) | (b[pos + 1] << 8) | b[pos];
      } else {
        // Only this depth takes its top byte from the file; the others set it to 0xFF.
        c = static_cast<std::uint32_t>(le(b, pos, 4));
      }
      // Pure blue is the transparent colour for 8-bit and 24-bit files, and such pixels keep the
      // frame's old contents. A 32-bit file draws it like any other colour.
      const bool key = (c & 0xFFFFFF) == 0x0000FF && bits != 16 && bits != 32;
      std::uint32_t& o = out[std::size_t(y) * fw + x];
      if (frame_bits == 8) {
        // Index to index is a plain copy, even where the palette colour is the transparent one.
        // Other depths store the low byte of the colour, its blue.
        if (bits == 8) o = b[pos];
        else if (!key) o = c & 0xFF;
      } else if (!key) {
        o = c;
      }
    }
  }
  return out;
}

std::vector<fs::path> real_bitmaps() {
  std::vector<fs::path> found;
  const char* folders[] = {"/usr/share/games/dink/dink/Tiles", "/usr/share/gocode/src/golang.org/x/image/testdata",
                           "/usr/libexec/installed-tests/SDL2", "/usr/libexec/installed-tests/gdk-pixbuf"};
  for (const char* folder : folders) {
    std::error_code ec;
    // A folder that is not there sets ec at once and adds nothing. An error during the walk ends
    // that folder only.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (it->is_regular_file() && (ext == ".bmp" || ext == ".BMP")) found.push_back(it->path());
    }
  }
  return found;
}

TEST(RealBitmaps, DrawnByTheFixedRulesAndNothingElse) {
  const std::vector<fs::path> files = real_bitmaps();
  if (files.size() < 20)
    GTEST_SKIP() << "needs the bitmaps of freedink-data, golang-golang-x-image-dev, libsdl2-tests and gdk-pixbuf-tests";
  const GammaTables gamma;
  // These count pairs of file and frame depth, so one file adds two. A pair is ignored when its
  // expected pixels equal those of an empty file, which are just the fill.
  std::size_t drawn = 0, ignored = 0;
  for (const fs::path& path : files) {
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    for (const int bits : {8, 32}) {
      auto frame = gfx::frame_create(64, 48, bits, 0, false);
      // A known fill shows up pixels that should have been left alone. The 8-bit fill must be its
      // low byte, as expected() assumes.
      const std::uint32_t k = 0x5A5A5A5A;
      for (std::int32_t y = 0; y < 48; ++y)
        for (std::int32_t x = 0; x < 64; ++x) {
          std::uint8_t* p = gfx::pixel_address(*frame, x, y);
          if (bits == 32) gfx::store32(p, k);
          else *p = 0x5A;
        }
      place_picture(*frame, bytes.data(), bytes.size(), 0, 0, {1, 1}, gamma, false, nullptr);
      std::vector<std::uint32_t> got;
      for (std::int32_t y = 0; y < 48; ++y)
        for (std::int32_t x = 0; x < 64; ++x) {
          const std::uint8_t* p = gfx::pixel_address(*frame, x, y);
          got.push_back(bits == 32 ? gfx::load32(p) : *p);
        }
      const std::vector<std::uint32_t> want = expected(bytes, 64, 48, bits, k);
      ASSERT_EQ(got, want) << path << " into " << bits << " bits";
      (want == expected({}, 64, 48, bits, k) ? ignored : drawn)++;
    }
    // Placed far off and partly off the frame, hostile sizes read and write nothing outside.
    auto small = gfx::frame_create(5, 3, 32, 0, false);
    // Nothing is compared here; the calls only have to finish. The first two offsets cut the
    // picture at the top left and bottom right, and the last two sit near the ends of the 32-bit
    // range, where 2147483647 + 1 no longer fits.
    for (const auto& [x, y] : {std::pair{-3, -2}, std::pair{3, 1}, std::pair{-2147483647, 0}, std::pair{0, 2147483647}})
      place_picture(*small, bytes.data(), bytes.size(), x, y, {0, 1}, gamma, true, nullptr);
  }
  // Tiles and most test pictures draw; top-down, 4-bit, RLE and hostile ones do not.
  EXPECT_GT(drawn, 2 * 50u);
  EXPECT_GT(ignored, 5u);
}

TEST(RealBitmaps, GameTilesCopyTheirIndicesIntoEightBitFrames) {
  const fs::path path = "/usr/share/games/dink/dink/Tiles/Ts01.bmp";
  if (!fs::exists(path)) GTEST_SKIP() << "needs freedink-data (" << path << ")";
  const std::vector<std::uint8_t> b = read_bytes(path);
  const std::int64_t w = le(b, 0x12, 4), h = le(b, 0x16, 4);
  // The comparison below reads rows from byte 1078, which holds for 8-bit files only.
  ASSERT_EQ(le(b, 0x1C, 2), 8);
  auto frame = gfx::frame_create(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), 8, 0, false);
  const GammaTables gamma;
  EXPECT_EQ(place_picture(*frame, b.data(), b.size(), 0, 0, {0, 0}, gamma, false, nullptr), PictureFormat::Bitmap);
  // At one byte per pixel the stride is the width rounded up to four, so 50 gives 52.
  const std::int64_t stride = (w + 3) / 4 * 4;
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x)
      ASSERT_EQ(*gfx::pixel_address(*frame, x, y), b[1078 + (h - 1 - y) * stride + x]) << x << "," << y;
}

}  // namespace
}  // namespace kobu::screen
