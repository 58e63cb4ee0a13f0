// Real pictures no one here drew: game tiles (freedink-data) and photographs and drawings
// with and without alpha (golang-golang-x-image-dev). Each goes through FD and FE and back
// pixel for pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/tools/img_testing.h"
#include "tools/img/picture_encoder.h"
#include "tools/img/picture_files.h"
#include "tools/img/png_files.h"

namespace kobu::tools {
namespace {

namespace fs = std::filesystem;
using testing::decode_file;
using testing::expected_decoding;

// Both folder names end in a slash because the tests append bare file names to them.
const std::string kTiles = "/usr/share/games/dink/dink/Tiles/";
const std::string kGo = "/usr/share/gocode/src/golang.org/x/image/testdata/";

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A missing file gives an empty result without a failure, so callers can pass over it or skip. A
// file that exists but cannot be read as a picture also gives an empty result, but the EXPECT has
// by then failed the test, with the path and the reader's error in the message.
std::optional<Picture> source(const std::string& path) {
  if (!fs::exists(path)) return std::nullopt;
  std::string error;
  std::optional<Picture> p = read_source_picture(read_bytes(path), error);
  EXPECT_TRUE(p) << path << ": " << error;
  return p;
}

TEST(ImgRealPictures, RoundTripsPixelForPixel) {
  struct Case {
    std::string path;
    // Whether to encode the picture a second time with its alpha plane. The round without alpha
    // runs for each picture found.
    bool alpha_too;
  };
  const Case kCases[] = {
      {kTiles + "Ts01.bmp", true},        {kTiles + "S01.bmp", false},   {kTiles + "Esplash.bmp", false},
      {kGo + "video-001.bmp", false},     {kGo + "tux.png", true},       {kGo + "yellow_rose.png", true},
      {kGo + "blue-purple-pink.png", true},
  };
  int done = 0;
  for (const Case& c : kCases) {
    const std::optional<Picture> picture = source(c.path);
    if (!picture) continue;
    ++done;
    for (const bool alpha : {false, true}) {
      if (alpha && !c.alpha_too) continue;
      for (const char letter : {'D', 'E'}) {
        const auto file = letter == 'D' ? encode_fd(*picture, alpha) : encode_fe(*picture, alpha);
        ASSERT_TRUE(file) << c.path;
        const testing::Decoded d = decode_file(*file);
        EXPECT_EQ(d.status, screen::DecodeStatus::Complete) << c.path;
        // Compare without printing half a million pixels on failure.
        const Picture want = expected_decoding(*picture, alpha);
        // The sizes must agree before the loop below, which indexes the decoded pixels by the
        // length of the expected ones.
        ASSERT_EQ(d.picture.width, want.width);
        ASSERT_EQ(d.picture.height, want.height);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < want.pixels.size(); ++i) wrong += d.picture.pixels[i] != want.pixels[i];
        EXPECT_EQ(wrong, 0u) << "F" << letter << " " << c.path << (alpha ? " with alpha" : "");
      }
    }
  }
  // The list holds three tiles and four Go pictures, so the Go pictures alone reach 4 while the
  // tiles alone do not. The pictures that were found have been checked by this point, and a
  // mismatch among them still fails the test.
  if (done < 4) GTEST_SKIP() << "needs freedink-data and golang-golang-x-image-dev";
}

TEST(ImgRealPictures, APhotographUsesEveryOperationOfBothFormats) {
  const std::optional<Picture> picture = source(kGo + "blue-purple-pink.png");
  if (!picture) GTEST_SKIP() << "needs golang-golang-x-image-dev";
  EncodeStats fd, fe;
  ASSERT_TRUE(encode_fd(*picture, false, &fd));
  ASSERT_TRUE(encode_fe(*picture, false, &fe));
  // A round trip passes whichever operations the encoder picks, so these counts are what shows
  // that one real picture reaches each operation named here.
  for (const char* op : {"raw", "neighbour", "run", "gradient run"}) EXPECT_GT(fd.operations[op], 0u) << "FD " << op;
  for (const char* op : {"raw", "neighbour", "run", "copy1", "left gradient", "up gradient", "short gradient copy"})
    EXPECT_GT(fe.operations[op], 0u) << "FE " << op;
}

TEST(ImgRealPictures, TheRuntimeDrawsABitmapAsItsPngCounterpartShowsIt) {
  if (!fs::exists(kGo + "video-001.bmp") || !fs::exists(kGo + "video-001.png"))
    GTEST_SKIP() << "needs golang-golang-x-image-dev";
  std::string error, note;
  const std::optional<Picture> drawn = runtime_picture(read_bytes(kGo + "video-001.bmp"), error, note);
  const std::optional<Picture> png = read_png(read_bytes(kGo + "video-001.png"));
  ASSERT_TRUE(drawn) << error;
  ASSERT_TRUE(png);
  ASSERT_EQ(drawn->width, png->width);
  ASSERT_EQ(drawn->height, png->height);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < png->pixels.size(); ++i) {
    // The comparison covers all 32 bits, but the key test ignores the top byte: a PNG pixel
    // 0xFF0000FF masks to 0x0000FF, so the runtime's pixel must be 0, while 0xFF0000FE must match
    // exactly.
    const std::uint32_t want = png->pixels[i];
    // Pure blue is the bitmaps' colour key: it stays as the clear frame had it.
    wrong += drawn->pixels[i] != ((want & 0xFFFFFF) == 0x0000FF ? 0 : want);
  }
  EXPECT_EQ(wrong, 0u);
  // Other writers' bitmaps that the runtime does not draw.
  EXPECT_FALSE(runtime_picture(read_bytes(kGo + "yellow_rose-small.bmp"), error, note));  // top row first
}

}  // namespace
}  // namespace kobu::tools
